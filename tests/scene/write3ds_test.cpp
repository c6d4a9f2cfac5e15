// 3DS and DirectX .x export: names, materials, lights, the 16-bit limit,
// a three-object textured scene read back by our 3DS reader with its
// texture positions and by outside readers, and the BMP side files; texture
// positions through our 3DS and OBJ files and back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filekit.h"
#include "imgfile.h"
#include "meshchunk.h"
#include "meshkit.h"
#include "objfile.h"
#include "objgen.h"
#include "midmap.h"
#include "raster.h"
#include "read3ds.h"
#include "scenelight.h"
#include "testkit.h"
#include "vrmlfile.h"
#include "write3ds.h"
#include "xchange.h"
#include "zvmem.h"

#ifdef ZV_HAVE_LIB3DS
#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <lib3ds/vector.h>
#endif

namespace {

class Write3dsTest : public MeshTest, public filekitUiRecorder {
 protected:
  void SetUp() override
  {
    MeshTest::SetUp();
    install();
  }
  void TearDown() override { remove(); }
};

TEST_F(Write3dsTest, Names)
{
  std::vector<std::string> n = {"Cylinder", "Cylinder", "Sphere_big_1", "Sphere_big_2", "LongObjectName12"};
  export3dsUniqueNames(&n);
  EXPECT_EQ(n, (std::vector<std::string>{"Cylinder01", "Cylinder02", "Sphere_b01", "Sphere_b02", "LongObject"}));
  std::vector<std::string> x = {"Box", "Box", "Red_Box"};
  xchUniqueNames(&x);
  EXPECT_EQ(x, (std::vector<std::string>{"Box001", "Box002", "Red_Box"}));
  // A number that would repeat a name the file has is passed over.
  n = {"Twin01", "Twin", "Twin"};
  export3dsUniqueNames(&n);
  EXPECT_EQ(n, (std::vector<std::string>{"Twin01", "Twin02", "Twin03"}));
  x = {"Box002", "Box", "Box", "Box001", "Box001"};
  xchUniqueNames(&x);
  EXPECT_EQ(x, (std::vector<std::string>{"Box002", "Box001", "Box003", "Box001001", "Box001002"}));
  EXPECT_EQ(xNameSanitize("Red Box"), "Red_Box");
  EXPECT_EQ(xNameSanitize("../../etc/passwd"), "______etc_passwd");
  EXPECT_EQ(xNameSanitize("3d"), "_3d");
  EXPECT_EQ(xNameSanitize(""), "object");
}

// Three objects: the tagged cube textured by a 16 x 8 image (one seam
// pattern), a plain tetrahedron and a 1 x 1-textured quad.
struct write3dsSceneDef {
  obj3dDef *cube, *tetra, *quad;
  rawMaterialDef *red;
  listDef *meshes = NULL, *names = NULL;
  write3dsSceneDef()
  {
    cube = meshkitTagged();
    rasterDef *img = testMarkedRaster(16, 8);
    cube->textures[0] = midmapNew(img, MIDMAP_RASTER);
    rasterFree(img);
    rawMaterialDef m;
    memset(&m, 0, sizeof m);
    m.id = 3;
    m.name = (char *)"red";
    m.diffuse[0] = 255;
    m.smoothGroup = 3;
    red = rawMaterialCopy(&m);
    tetra = meshkitTetra();
    for (int i = 0; i < tetra->nbFaces; i++)
      face3dSetMaterial(&tetra->faces[i], red);
    quad = meshkitQuad();
    rasterDef *dot = rasterNew(1, 1, 0x123456);
    quad->nbTextures = 1;
    quad->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
    quad->textures[0] = midmapNew(dot, MIDMAP_RASTER);
    rasterFree(dot);
    face3dSetTexture(&quad->faces[0], 0);
    listAdd(&meshes, quad);
    listAdd(&meshes, tetra);
    listAdd(&meshes, cube);
    listAdd(&names, (void *)"Flat Quad");
    listAdd(&names, (void *)"Tetra");
    listAdd(&names, (void *)"Cube");
  }
  ~write3dsSceneDef()
  {
    listFree(&meshes);
    listFree(&names);
    for (obj3dDef *m : {cube, tetra, quad}) {
      meshFreePyramids(m);
      obj3dFree(m);
    }
    rawMaterialFree(red);
  }
};

struct write3dsReadDef {
  listDef *meshes = NULL, *names = NULL;
  ~write3dsReadDef()
  {
    for (listDef *l = meshes; l; l = l->next)
      meshFreePyramids((obj3dDef *)l->item);
    xchFreeFaceMaterials(meshes);
    importListsFree(&meshes, &names);
  }
};

TEST_F(Write3dsTest, ThreeDsRoundTripWithTexturePositions)
{
  filekitTempDir dir("write3ds");
  write3dsSceneDef s;
  sceneLightDef *light = lightNew();
  light->name = memStrdup("Lamp");
  light->red = 255;
  light->green = 128;
  light->blue = 0;
  light->intensity = 1.5f;
  cameraDef *cam = cameraNew();
  cam->name = memStrdup("Cam");
  cam->fov = 60;
  listDef *lights = NULL, *cameras = NULL;
  listAdd(&lights, light);
  listAdd(&cameras, cam);
  std::string path = dir.file("scene.3ds");
  ASSERT_TRUE(export3dsFile(path.c_str(), s.meshes, s.names, lights, cameras));
  // Light colour 255 x 1.5 = 382, modulo 256 = 126.
  std::string bytes = testReadFile(path);
  float want = 126 / 255.0f;
  EXPECT_NE(bytes.find(std::string((const char *)&want, 4)), std::string::npos);

  write3dsReadDef r;
  ASSERT_EQ(import3dsFile(path.c_str(), 0, &r.meshes, &r.names), READ3DS_OK);
  // The tagged cube's corners carry per-vertex positions: one piece; the
  // tetrahedron and quad one each.
  ASSERT_EQ(listCount(r.meshes), 3);
  std::vector<std::string> names;
  int faces = 0, textured = 0;
  for (listDef *l = r.meshes, *n = r.names; l; l = l->next, n = n->next) {
    names.push_back((const char *)n->item);
    obj3dDef *m = (obj3dDef *)l->item;
    faces += m->nbFaces;
    for (int i = 0; i < m->nbFaces; i++)
      textured += face3dTextureIndex(&m->faces[i]) >= 0;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Flat Quad", "Tetra", "Cube"}));
  EXPECT_EQ(faces, 12 + 4 + 2);
  EXPECT_EQ(textured, 12 + 2);
  obj3dDef *cube = (obj3dDef *)listNth(&r.meshes, 2);
  ASSERT_EQ(cube->nbTextures, 1);
  EXPECT_EQ(cube->textures[0]->width, 16);
  // Positions survive the trip: every corner of the tagged cube carried
  // (3 v + 1, 7 v + 2) for its vertex v; after scaling by the 16 x 8 image and
  // back each pair still names one v (within a texel of rounding).
  for (int i = 0; i < cube->nbFaces; i++)
    for (int k = 0; k < 3; k++) {
      const int *tp = face3dTexturePos(&cube->faces[i])[k];
      int found = 0;
      for (int v = 0; v < 8; v++)
        found |= abs(tp[0] - (3 * v + 1)) <= 1 && abs(tp[1] - (7 * v + 2)) <= 1;
      EXPECT_TRUE(found) << i << " " << k << ": " << tp[0] << ", " << tp[1];
    }
  // The side files decode.
  rasterDef *bmp = rasterLoad(dir.file("tx3ds000.bmp").c_str());
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->width, 16);
  EXPECT_EQ(testPixel(bmp, 3, 2), testMark(3, 2));
  rasterFree(bmp);
  // Nothing to write: no file, 1.
  EXPECT_TRUE(export3dsFile(dir.file("empty.3ds").c_str(), NULL, NULL, NULL, NULL));
  EXPECT_EQ(testReadFile(dir.file("empty.3ds")), "");
  EXPECT_FALSE(export3dsFile(dir.file("no/such/x.3ds").c_str(), s.meshes, s.names, NULL, NULL));
  listFreeWith(&lights, lightFreeItem);
  listFreeWith(&cameras, cameraFreeItem);
}

// Triangles of their own vertices, corner j of the mesh at the texture
// position (j mod w, (5 j + 1) mod h) of a w x h texture, enough of them to
// reach every column.
obj3dDef *texelMesh(int w, int h)
{
  int n = (std::max(w, h) + 2) / 3;
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  for (int i = 0; i < n; i++) {
    for (float c : {(float)i, 0.0f, 0.0f, i + 1.0f, 0.0f, 0.0f, (float)i, 1.0f, 0.0f})
      xyz.push_back(c);
    faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  obj3dDef *m = meshkitBuild(xyz, faces);
  rasterDef *r = testMarkedRaster(w, h);
  m->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  m->textures[0] = midmapNew(r, MIDMAP_RASTER);
  m->nbTextures = 1;
  rasterFree(r);
  for (int i = 0, j = 0; i < m->nbFaces; i++) {
    face3dSetTexture(&m->faces[i], 0);
    m->faces[i].drawFunc = draw3dFaceTexture;
    for (int k = 0; k < 3; k++, j++) {
      face3dTexturePos(&m->faces[i])[k][0] = j % w;
      face3dTexturePos(&m->faces[i])[k][1] = (5 * j + 1) % h;
    }
  }
  return m;
}

// Every corner's texture position, sorted: the readers may order faces and
// corners their own way.
std::vector<std::pair<int, int>> texels(listDef *meshes)
{
  std::vector<std::pair<int, int>> all;
  for (listDef *l = meshes; l; l = l->next) {
    const obj3dDef *m = (const obj3dDef *)l->item;
    for (int i = 0; i < m->nbFaces; i++)
      for (int k = 0; face3dTexturePos(&m->faces[i]) && k < m->faces[i].nbPoints; k++)
        all.push_back({face3dTexturePos(&m->faces[i])[k][0], face3dTexturePos(&m->faces[i])[k][1]});
  }
  std::sort(all.begin(), all.end());
  return all;
}

// A position is written as a fraction of the texture's size and read back
// scaled: it comes back the same texel, not the one before it.
TEST_F(Write3dsTest, TexturePositionsComeBackWholeThroughOurFiles)
{
  struct texelDef {
    float scaled;
    int size, want;
  } rows[] = {{2.9999f, 16, 3}, {76.99994f, 256, 77}, {1023.998f, 1024, 1024}, {2.5f, 16, 2},
              {2.99f, 16, 2},      {-0.0000001f, 16, 0}, {-2.9999f, 16, -3},    {32.0f, 32, 32}};
  for (const texelDef &r : rows)
    EXPECT_EQ(r.want, xchTexel(r.scaled, r.size)) << r.scaled << " of " << r.size;

  filekitTempDir dir("texels");
  for (std::pair<int, int> size : {std::make_pair(256, 128), {1000, 100}, {1024, 1024}, {100, 30}}) {
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
    obj3dDef *m = texelMesh(size.first, size.second);
    listDef *meshes = NULL, *names = NULL;
    listAdd(&meshes, m);
    listAdd(&names, (void *)"Texels");
    std::vector<std::pair<int, int>> want = texels(meshes);

    std::string obj = dir.file("texels.obj");
    ASSERT_TRUE(exportObjFile(obj.c_str(), meshes, names));
    obj3dDef *back = importObjFile(obj.c_str(), NULL);
    ASSERT_NE(back, nullptr);
    listDef *one = NULL;
    listAdd(&one, back);
    EXPECT_TRUE(want == texels(one)) << "OBJ";
    xchFreeFaceMaterials(one);
    meshFreePyramids(back);
    obj3dFree(back);
    listFree(&one);

    write3dsReadDef r;
    std::string tds = dir.file("texels.3ds");
    ASSERT_TRUE(export3dsFile(tds.c_str(), meshes, names, NULL, NULL));
    ASSERT_EQ(import3dsFile(tds.c_str(), 0, &r.meshes, &r.names), READ3DS_OK);
    EXPECT_TRUE(want == texels(r.meshes)) << "3DS";

    meshFreePyramids(m);
    obj3dFree(m);
    listFree(&meshes);
    listFree(&names);
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(Write3dsTest, OutsideReadersTakeOurFiles)
{
  if (testFindTool("assimp").empty())
    GTEST_SKIP() << filekitMissing("assimp");
  filekitTempDir dir("write3dscheck");
  write3dsSceneDef s;
  std::string p3 = dir.file("scene.3ds"), px = dir.file("scene.x"), err;
  ASSERT_TRUE(export3dsFile(p3.c_str(), s.meshes, s.names, NULL, NULL));
  ASSERT_TRUE(exportXFile(px.c_str(), s.meshes, s.names));
  filekitAssimpDef info;
  ASSERT_TRUE(filekitAssimpInfo(p3, &info, &err)) << err;
  EXPECT_EQ(info.faces, 12 + 4 + 2);
  ASSERT_TRUE(filekitAssimpInfo(px, &info, &err)) << err;
  EXPECT_EQ(info.faces, 12 + 4 + 2);
  rasterDef *bmp = rasterLoad(dir.file("tx_X_default_flat0.bmp").c_str());
  EXPECT_NE(bmp, nullptr);
  rasterFree(bmp);
  std::string dump = testFindTool("3dsdump"), out;
  if (!dump.empty()) {
    EXPECT_EQ(filekitRun({dump, "-t", "-u", p3}, &out, &err), 0) << err;
    // Every mesh with its faces, no chunk lib3ds does not know.
    int faces = 0;
    for (size_t at = out.find(" faces="); at != std::string::npos; at = out.find(" faces=", at + 1))
      faces += atoi(out.c_str() + at + 7);
    EXPECT_EQ(faces, 12 + 4 + 2) << out;
    EXPECT_NE(out.find("Cube vertices="), std::string::npos) << out;
    // lib3ds reads its percentages as 16-bit ones only and names our float
    // percentage chunks (0x0031) unknown; no other chunk may be.
    size_t unknown = 0, floats = 0;
    for (size_t at = out.find("Unknown Chunk"); at != std::string::npos; at = out.find("Unknown Chunk", at + 1))
      unknown++;
    for (size_t at = out.find("(0x31)"); at != std::string::npos; at = out.find("(0x31)", at + 1))
      floats++;
    EXPECT_EQ(unknown, floats) << out;
  }
}

// lib3ds places each object by its keyframer node and the mesh's own
// frame: a box at x 42..58 and a sphere must land exactly on their written
// vertices (the track's centre used to be added a second time), and a
// camera of 30 degrees reads back as 30 from its lens and from its track.
TEST_F(Write3dsTest, Lib3dsPlacesObjectsWhereTheyAreAndReadsTheLens)
{
#ifndef ZV_HAVE_LIB3DS
  GTEST_SKIP() << "lib3ds (lib3ds-dev) is not installed: the 3DS placement check against it is skipped";
#else
  filekitTempDir dir("write3dslib3ds");
  obj3dDef *box = meshkitBox(42, -3, 5, 58, 13, 9), *ball = obj3dNewSphere(10, 12, 8);
  for (int i = 0; i < ball->nbVertices; i++)
    ball->vertices[i].x -= 30, ball->vertices[i].z += 7;
  obj3dComputeBoundSphere(box);
  obj3dComputeBoundSphere(ball);
  listDef *meshes = NULL, *names = NULL;
  listAdd(&meshes, box);
  listAdd(&meshes, ball);
  listAdd(&names, (void *)"Box");
  listAdd(&names, (void *)"Ball");
  cameraDef *cam = cameraNew();
  cam->name = memStrdup("Cam");
  cam->position.x = 10, cam->position.y = 20, cam->position.z = 150;
  cam->aim.x = 10, cam->aim.y = 20;
  cam->fov = 30;
  listDef *cams = NULL;
  listAdd(&cams, cam);
  std::string path = dir.file("placed.3ds");
  ASSERT_TRUE(export3dsFile(path.c_str(), meshes, names, NULL, cams));

  Lib3dsFile *file = lib3ds_file_load(path.c_str());
  ASSERT_NE(file, nullptr);
  lib3ds_file_eval(file, 0);
  int checked = 0;
  for (Lib3dsMesh *m = file->meshes; m; m = m->next) {
    const obj3dDef *ours = !strcmp(m->name, "Box") ? box : !strcmp(m->name, "Ball") ? ball : NULL;
    ASSERT_NE(ours, nullptr) << m->name;
    Lib3dsNode *node = lib3ds_file_node_by_name(file, m->name, LIB3DS_OBJECT_NODE);
    ASSERT_NE(node, nullptr) << m->name;
    // world = node matrix * translate(-pivot) * inverse(mesh frame) * point
    Lib3dsMatrix inv, world;
    memcpy(inv, m->matrix, sizeof inv);
    ASSERT_TRUE(lib3ds_matrix_inv(inv));
    memcpy(world, node->matrix, sizeof world);
    Lib3dsVector pivot = {-node->data.object.pivot[0], -node->data.object.pivot[1], -node->data.object.pivot[2]};
    lib3ds_matrix_translate(world, pivot);
    lib3ds_matrix_mult(world, inv);
    ASSERT_EQ((int)m->points, ours->nbVertices);
    for (int i = 0; i < ours->nbVertices; i++) {
      Lib3dsVector at;
      lib3ds_vector_transform(at, world, m->pointL[i].pos);
      EXPECT_NEAR(at[0], ours->vertices[i].x, 1e-3) << m->name << " " << i;
      EXPECT_NEAR(at[1], ours->vertices[i].y, 1e-3) << m->name << " " << i;
      EXPECT_NEAR(at[2], ours->vertices[i].z, 1e-3) << m->name << " " << i;
    }
    checked++;
  }
  EXPECT_EQ(checked, 2);
  ASSERT_NE(file->cameras, nullptr);
  EXPECT_NEAR(file->cameras->fov, 30, 1e-3);
  Lib3dsNode *camNode = lib3ds_file_node_by_name(file, "Cam", LIB3DS_CAMERA_NODE);
  ASSERT_NE(camNode, nullptr);
  EXPECT_NEAR(camNode->data.camera.fov, 30, 1e-3);
  EXPECT_NEAR(camNode->data.camera.pos[2], 150, 1e-3);
  lib3ds_file_free(file);

  // assimp (3DS to OBJ, its y up: x, z, -y) puts the two at the same extents.
  if (!testFindTool("assimp").empty()) {
    std::string obj = dir.file("placed.obj"), out, err;
    ASSERT_EQ(filekitRun({testFindTool("assimp"), "export", path, obj}, &out, &err), 0) << err;
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (obj3dDef *m : {box, ball})
      for (int i = 0; i < m->nbVertices; i++) {
        float v[3] = {m->vertices[i].x, m->vertices[i].z, -m->vertices[i].y};
        for (int k = 0; k < 3; k++)
          lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
      }
    float alo[3] = {1e9f, 1e9f, 1e9f}, ahi[3] = {-1e9f, -1e9f, -1e9f};
    std::string text = testReadFile(obj);
    for (size_t at = text.find("\nv "); at != std::string::npos; at = text.find("\nv ", at + 1)) {
      float v[3];
      ASSERT_EQ(sscanf(text.c_str() + at + 3, "%f %f %f", &v[0], &v[1], &v[2]), 3);
      for (int k = 0; k < 3; k++)
        alo[k] = std::min(alo[k], v[k]), ahi[k] = std::max(ahi[k], v[k]);
    }
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(alo[k], lo[k], 1e-3) << k;
      EXPECT_NEAR(ahi[k], hi[k], 1e-3) << k;
    }
  }
  listFreeWith(&cams, [](void *c) { cameraFree((cameraDef *)c); });
  listFreeWith(&meshes, [](void *m) { obj3dFree((obj3dDef *)m); });
  listFree(&names);
#endif
}

TEST_F(Write3dsTest, XTextAndSixteenBitLimit)
{
  filekitTempDir dir("writex");
  write3dsSceneDef s;
  std::string px = dir.file("out.x");
  ASSERT_TRUE(exportXFile(px.c_str(), s.meshes, s.names));
  std::string text = testReadFile(px);
  EXPECT_EQ(text.find("xof 0302txt 0032\nHeader {\n1;\n0;\n1;\n}\nMaterial "), 0u);
  EXPECT_NE(text.find("Mesh Flat_Quad {\n4;\n"), std::string::npos);
  EXPECT_NE(text.find("TextureFilename {\n\"tx_X_default_flat0.bmp\";\n}\n"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);  // the 1 x 1 texture divides by 1
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_TRUE(exportXFile(dir.file("none.x").c_str(), NULL, NULL));

  // An empty mesh writes its counts of 0 and nothing more: other readers
  // refuse a lone ";" where a list would be.
  obj3dDef *empty = obj3dNew();
  listDef *emptyList = NULL;
  listAdd(&emptyList, empty);
  ASSERT_TRUE(exportXFile(dir.file("empty.x").c_str(), emptyList, NULL));
  text = testReadFile(dir.file("empty.x"));
  size_t mesh = text.find("Mesh ");
  ASSERT_NE(mesh, std::string::npos) << text;
  EXPECT_NE(text.find(" {\n0;\n\n0;\n\n\nMeshMaterialList {\n", mesh), std::string::npos) << text;
  EXPECT_EQ(text.find("\n;\n"), std::string::npos) << text;
  listFree(&emptyList);
  obj3dFree(empty);

  obj3dDef *big = meshkitGrid(200, 170);  // 34,000 quads: 68,000 triangles
  listDef *meshes = NULL;
  listAdd(&meshes, big);
  EXPECT_FALSE(export3dsFile(dir.file("big.3ds").c_str(), meshes, NULL, NULL, NULL));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("more than 65535"), std::string::npos);
  EXPECT_EQ(testReadFile(dir.file("big.3ds")), "");
  listFree(&meshes);
  obj3dFree(big);
}

}  // namespace
