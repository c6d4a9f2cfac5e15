// The ray tracer: small scenes whose pixels show one rule each (view axis,
// bounding spheres, single-sided faces and shadows, packing, recursion,
// background, transparent shadows, fade), golden images of a few lit scenes,
// and faces the tracer must survive (many corners, no material, texture
// positions outside the texture).
#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "material.h"
#include "meshkit.h"
#include "midmap.h"
#include "raster.h"
#include "render3d.h"
#include "rtrace.h"
#include "scenelight.h"
#include "testkit.h"
#include "zvmem.h"

namespace {

const uint32_t RED = 0xFF0000, GREEN = 0x00FF00;

rawMaterialDef rtraceMaterial(uint32_t ambient, uint32_t diffuse, uint32_t specular = 0, int shininess = 0,
                        int transparency = 0, int reflexivity = 0)
{
  rawMaterialDef m;
  memset(&m, 0, sizeof m);
  for (int c = 0; c < 3; c++) {
    int shift = 16 - 8 * c;
    m.ambient[c] = (uint8_t)(ambient >> shift);
    m.diffuse[c] = (uint8_t)(diffuse >> shift);
    m.specular[c] = (uint8_t)(specular >> shift);
  }
  m.shininess = (uint8_t)shininess;
  m.transparency = (uint8_t)transparency;
  m.reflexivity = (uint8_t)reflexivity;
  return m;
}

// A quad with corners c, c + u, c + u + v, c + v, facing u x v.
obj3dDef *rect(vec3dDef c, vec3dDef u, vec3dDef v)
{
  return meshkitBuild({c.x, c.y, c.z, c.x + u.x, c.y + u.y, c.z + u.z, c.x + u.x + v.x, c.y + u.y + v.y,
                       c.z + u.z + v.z, c.x + v.x, c.y + v.y, c.z + v.z},
                      {{0, 1, 2, 3}});
}

// A floor of side 2 half centred on the origin in y = 0, facing +y.
obj3dDef *floorQuad(float half) { return rect({-half, 0, half}, {2 * half, 0, 0}, {0, 0, -2 * half}); }

// One scene: camera, meshes and lights, rendered into a w x h result.  The
// job owns the meshes once they are added; textures stay the scene's.
struct sceneDef {
  viewCameraDef camera;
  raytraceDef *job;
  std::vector<rawMaterialDef> *mats;
  std::vector<midmapDef *> pyramids;

  sceneDef()
  {
    memset(&camera, 0, sizeof camera);
    camera.position.z = 10;
    camera.direction.z = -1;
    camera.up.y = 1;
    job = raytraceNew(&camera);
    job->focal = 1.0f;
    job->progress = NULL;
  }
  ~sceneDef()
  {
    raytraceFree(job);
    for (midmapDef *m : pyramids)
      midmapFree(m);
  }
  // The camera at pos looking at aim, up kept near +y.
  void look(vec3dDef pos, vec3dDef aim)
  {
    cameraDef *c = cameraNew();
    c->position.x = pos.x, c->position.y = pos.y, c->position.z = pos.z;
    c->aim.x = aim.x, c->aim.y = aim.y, c->aim.z = aim.z;
    c->up.y = 1;
    updateCameraFrame(c);
    camera.position = c->position;
    camera.direction = c->direction;
    camera.up = c->up;
    cameraFree(c);
  }
  // The camera 10 above the origin looking straight down.
  void lookDown()
  {
    memset(&camera, 0, sizeof camera);
    camera.position.y = 10;
    camera.direction.y = -1;
    camera.up.z = -1;
  }
  // Adds the mesh with every face on mat (NULL: the faces keep theirs).
  obj3dDef *add(obj3dDef *mesh, rawMaterialDef *mat)
  {
    for (int f = 0; f < mesh->nbFaces && mat; f++)
      face3dSetMaterial(&mesh->faces[f], mat);
    obj3dDef **meshes = (obj3dDef **)memCalloc(job->nbMeshes + 1, sizeof(obj3dDef *));
    for (int i = 0; i < job->nbMeshes; i++)
      meshes[i] = job->meshes[i];
    meshes[job->nbMeshes++] = mesh;
    memFree(job->meshes);
    job->meshes = meshes;
    return mesh;
  }
  lightDef *light(float x, float y, float z)
  {
    lightDef *lights = (lightDef *)memCalloc(job->nbLights + 1, sizeof(lightDef));
    for (int i = 0; i < job->nbLights; i++)
      lights[i] = job->lights[i];
    lightInit(&lights[job->nbLights], x, y, z);
    memFree(job->lights);
    job->lights = lights;
    return &job->lights[job->nbLights++];
  }
  // Puts the texture on every face of the mesh, its corners at the given
  // texel positions (cycled).
  void texture(obj3dDef *mesh, const rasterDef *image, const std::vector<std::pair<int, int>> &pos)
  {
    midmapDef *m = midmapNew(image, MIDMAP_RASTER);
    pyramids.push_back(m);
    mesh->nbTextures = 1;
    mesh->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
    mesh->textures[0] = m;
    for (int f = 0; f < mesh->nbFaces; f++) {
      face3dDef *face = &mesh->faces[f];
      face3dSetTexture(face, 0);
      for (int k = 0; k < face->nbPoints; k++) {
        face3dTexturePos(face)[k][0] = pos[k % pos.size()].first;
        face3dTexturePos(face)[k][1] = pos[k % pos.size()].second;
      }
    }
  }
  rasterDef *render(int w, int h)
  {
    rasterFree(job->result);
    job->result = rasterNew(w, h, 0);
    raytraceRender(job);
    return job->result;
  }
  uint32_t centre(int w = 16, int h = 10)
  {
    rasterDef *r = render(w, h);
    return testPixel(r, w / 2, h / 2);
  }
};

uint32_t channel(uint32_t pixel, int c) { return (pixel >> (16 - 8 * c)) & 0xFF; }

// ---- the hierarchy over the faces ------------------------------------------------------

// Faces that make the hierarchy's work hard: a soup of crossing triangles of
// mixed materials, two faces on one plane (the earlier one must show), a
// quad whose corner left its plane, a stack of more transparent faces on
// one shadow ray than the gathered hits hold, mirrors, two lights.
TEST(RaytraceTest, TheHierarchyGivesTheImageOfTheWalkOverEveryFace)
{
  sceneDef s;
  s.look({14, 9, 17}, {0, 1, 0});
  s.light(6, 12, 4);
  s.light(-8, 7, 9);
  rawMaterialDef white = rtraceMaterial(0x202020, 0xFFFFFF), glass = rtraceMaterial(0x101010, 0x40A0FF, 0xFFFFFF, 40, 120),
                 mirror = rtraceMaterial(0, 0x808080, 0, 0, 0, 160), red = rtraceMaterial(0x100000, RED, 0xFFFFFF, 20),
                 green = rtraceMaterial(0, GREEN);
  s.add(floorQuad(12), &white);
  std::vector<float> xyz;
  std::vector<std::vector<int>> tris;
  uint32_t seed = 12345;
  auto rnd = [&](float lo, float hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * (float)((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  for (int t = 0; t < 400; t++) {
    float cx = rnd(-6, 6), cy = rnd(0.5f, 6), cz = rnd(-6, 6);
    for (int k = 0; k < 3; k++) {
      xyz.push_back(cx + rnd(-1.2f, 1.2f));
      xyz.push_back(cy + rnd(-1.2f, 1.2f));
      xyz.push_back(cz + rnd(-1.2f, 1.2f));
    }
    tris.push_back({3 * t, 3 * t + 1, 3 * t + 2});
  }
  obj3dDef *soup = s.add(meshkitBuild(xyz, tris), NULL);
  for (int f = 0; f < soup->nbFaces; f++) {
    rawMaterialDef *kinds[] = {&white, &glass, &mirror, &red};
    face3dSetMaterial(&soup->faces[f], kinds[f % 4]);
  }
  obj3dDef *twins = s.add(meshkitBuild({-3, 0.2f, 8, 3, 0.2f, 8, 3, 0.2f, 2, -3, 0.2f, 2}, {{0, 1, 2, 3}, {0, 1, 2, 3}}),
                          &red);
  face3dSetMaterial(&twins->faces[1], &green);
  obj3dDef *bent = s.add(rect({-9, 0.5f, 9}, {4, 0, 0}, {0, 0, -4}), &mirror);
  bent->vertices[2].y += 1.5f;
  std::vector<std::vector<int>> layers;
  std::vector<float> stack;
  for (int k = 0; k < 80; k++) {
    float y = 7 + 0.02f * (float)k;
    stack.insert(stack.end(), {3, y, 1, 3, y, -1, 5, y, -1, 5, y, 1});
    layers.push_back({4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3});
  }
  obj3dDef *sheets = s.add(meshkitBuild(stack, layers), &glass);
  for (int f = 0; f < sheets->nbFaces; f++)
    ASSERT_LT(sheets->faces[f].norm.y, 0.0f);  // facing the floor: met by the light's rays
  s.job->depth = 3;
  rasterDef *fast = rasterDup(s.render(96, 72));
  raytraceWalkEveryFace(1);
  rasterDef *slow = s.render(96, 72);
  raytraceWalkEveryFace(0);
  int differ = 0;
  std::vector<uint32_t> seen;
  for (int i = 0; i < 96 * 72; i++) {
    differ += fast->pixels[i] != slow->pixels[i];
    if (std::find(seen.begin(), seen.end(), slow->pixels[i]) == seen.end())
      seen.push_back(slow->pixels[i]);
  }
  EXPECT_EQ(0, differ);
  EXPECT_GT(seen.size(), 500u);  // the scene shows what it is made of
  rasterFree(fast);
}

// ---- one rule per scene -----------------------------------------------------------------

TEST(RaytraceTest, ThePixelAtTheImageCentreLooksAlongTheViewDirection)
{
  for (auto size : std::vector<std::pair<int, int>>{{20, 10}, {21, 11}, {10, 20}}) {
    SCOPED_TRACE(size.first);
    sceneDef s;
    rawMaterialDef red = rtraceMaterial(RED, 0);
    // A speck on the view axis that no neighbouring ray (half a unit away)
    // comes near.
    s.add(rect({-0.05f, -0.05f, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}), &red);
    rasterDef *r = s.render(size.first, size.second);
    for (int y = 0; y < r->height; y++)
      for (int x = 0; x < r->width; x++) {
        bool axis = x == r->width / 2 && y == r->height / 2;
        ASSERT_EQ(axis ? RED : 0u, testPixel(r, x, y)) << x << "," << y;
      }
  }
}

// The camera looks down on a lit white floor; a blocker between the light
// and the floor centre, out of the camera's way, may shadow the centre.
struct shadowCaseDef {
  const char *name;
  int blocker;      // 0 none, 1 quad facing the floor, 2 quad facing the light, 3 closed box
  int sphere;       // the blocker keeps its bounding sphere
  int transparency; // of the blocker's red material
  const char *expect;  // "lit", "dark", "no red"
};

TEST(RaytraceTest, ShadowsFollowBoundingSpheresSingleSidedFacesAndFilters)
{
  const shadowCaseDef rows[] = {
      {"no blocker", 0, 1, 0, "lit"},
      {"a quad turned away from the light", 1, 1, 0, "dark"},
      {"a quad facing the light", 2, 1, 0, "lit"},
      {"a closed box, through its far face", 3, 1, 0, "dark"},
      {"a mesh without bounding sphere", 1, 0, 0, "lit"},
      {"a closed box without bounding sphere", 3, 0, 0, "lit"},
      {"a fully transparent red quad", 1, 1, 255, "lit"},
      {"a nearly opaque transparent red quad", 1, 1, 1, "no red"},
  };
  uint32_t lit = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    sceneDef s;
    s.lookDown();
    rawMaterialDef white = rtraceMaterial(0, 0xFFFFFF), red = rtraceMaterial(0, RED, 0, 0, row.transparency);
    s.add(floorQuad(5), &white);
    s.light(4, 5, 0);
    // The light's way to the floor centre crosses y = 2.5 at x = 2.
    obj3dDef *b = NULL;
    if (row.blocker == 1)
      b = s.add(rect({1.5f, 2.5f, -0.5f}, {1, 0, 0}, {0, 0, 1}), &red);
    else if (row.blocker == 2)
      b = s.add(rect({1.5f, 2.5f, -0.5f}, {0, 0, 1}, {1, 0, 0}), &red);
    else if (row.blocker == 3)
      b = s.add(meshkitBox(1.5f, 2.25f, -0.5f, 2.5f, 2.75f, 0.5f), &red);
    if (row.blocker == 1 || row.blocker == 2) {
      ASSERT_EQ(row.blocker == 1 ? -1.0f : 1.0f, b->faces[0].norm.y);
    }
    if (b && !row.sphere)
      b->nbBoundSpheres = 0;
    uint32_t p = s.centre();
    if (!row.blocker) {
      lit = p;
      EXPECT_GT(channel(p, 0), 150u);
      EXPECT_EQ(p, channel(p, 0) * 0x010101u) << std::hex << p;
    } else if (!strcmp(row.expect, "lit")) {
      EXPECT_EQ(lit, p) << std::hex << p;
    } else if (!strcmp(row.expect, "dark")) {
      EXPECT_EQ(0u, p) << std::hex << p;
    } else {
      EXPECT_LT(channel(p, 0), 2u) << std::hex << p;
      EXPECT_EQ(channel(lit, 1), channel(p, 1)) << std::hex << p;
      EXPECT_EQ(channel(lit, 2), channel(p, 2)) << std::hex << p;
    }
  }
}

TEST(RaytraceTest, FacesSeenFromBehindAndMeshesWithoutSphereAreInvisible)
{
  sceneDef s;
  s.job->backgroundColor = 0x123456;
  rawMaterialDef red = rtraceMaterial(RED, 0);
  obj3dDef *q = s.add(rect({-1, -1, 0}, {2, 0, 0}, {0, 2, 0}), &red);
  EXPECT_EQ(RED, s.centre());
  q->nbBoundSpheres = 0;
  EXPECT_EQ(0x123456u, s.centre());
  q->nbBoundSpheres = 1;
  // The same quad turned away from the camera.
  std::swap(q->faces[0].vertexIndexes[1], q->faces[0].vertexIndexes[3]);
  obj3dComputeFacePlanes(q);
  EXPECT_EQ(0x123456u, s.centre());
}

TEST(RaytraceTest, ColoursArePackedKeepingTheirHue)
{
  const struct {
    float r, g, b;
    uint32_t pixel;
  } rows[] = {
      {600, 300, 0, 0xFF7F00},      {255, 255, 255, 0xFFFFFF},  {254.9f, 0.99f, 1, 0xFE0001},
      {-30, 128, 510, 0x0040FF},    {-1, -2, -3, 0},           {NAN, 7, 300, 0x0005FF},
  };
  for (const auto &row : rows) {
    float c[3] = {row.r, row.g, row.b};
    EXPECT_EQ(row.pixel, raytracePackColour(c)) << row.r << " " << row.g << " " << row.b;
  }
}

// Two facing mirrors: the one ahead red, the one behind the camera green.
// Fully reflective, each hit shows only what it reflects, so the colour
// names the mirror where the recursion stopped.
TEST(RaytraceTest, RecursionStopsAtTheLevelAndNeverRunsOn)
{
  const struct {
    int level;
    uint32_t colour;
  } rows[] = {{0, RED}, {1, GREEN}, {4, RED}, {5, GREEN}, {-1, RED}, {1000000, RED}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.level);
    sceneDef s;
    rawMaterialDef red = rtraceMaterial(RED, 0, 0, 0, 0, 255), green = rtraceMaterial(GREEN, 0, 0, 0, 0, 255);
    s.add(rect({-5, -5, 0}, {10, 0, 0}, {0, 10, 0}), &red);
    s.add(rect({-5, -5, 20}, {0, 10, 0}, {10, 0, 0}), &green);
    s.job->depth = row.level;
    EXPECT_EQ(row.colour, s.centre());
  }
  // Transparency likewise: level 0 shows the transparent face alone.
  for (int level : {0, 1}) {
    sceneDef s;
    rawMaterialDef glass = rtraceMaterial(RED, 0, 0, 0, 255), back = rtraceMaterial(GREEN, 0);
    s.add(rect({-1, -1, 1}, {2, 0, 0}, {0, 2, 0}), &glass);
    s.add(rect({-1, -1, 0}, {2, 0, 0}, {0, 2, 0}), &back);
    s.job->depth = level;
    EXPECT_EQ(level ? GREEN : RED, s.centre());
  }
}

TEST(RaytraceTest, BackgroundRasterMapsPixelToPixelOrFallsBackToTheColour)
{
  sceneDef s;
  rasterDef *bg = testMarkedRaster(24, 15);
  s.job->background = rasterDup(bg);
  s.job->backgroundKind = 1;
  rasterDef *r = s.render(24, 15);
  EXPECT_EQ(0, memcmp(bg->pixels, r->pixels, 24 * 15 * sizeof(uint32_t)));
  rasterFree(bg);
  // A stretched raster: the corners come from the corners.
  rasterFree(s.job->background);
  s.job->background = rasterNew(2, 2, 0);
  s.job->background->pixels[0] = 0x102030;
  s.job->background->pixels[3] = 0xA0B0C0;
  r = s.render(9, 5);
  EXPECT_EQ(0x102030u, testPixel(r, 0, 0));
  EXPECT_EQ(0xA0B0C0u, testPixel(r, 8, 4));

  rasterFree(s.job->background);
  s.job->background = NULL;
  s.job->backgroundColor = 0x405060;
  EXPECT_EQ(0x405060u, s.centre());
  EXPECT_EQ(0, s.job->backgroundKind);
}

TEST(RaytraceTest, FadeEndsAtItsEndAndIsWholeWithinItsBegin)
{
  const struct {
    float begin, end;
    const char *expect;
  } rows[] = {{-1, 0, "whole"}, {5, 10, "whole"}, {0, 5, "none"}, {2, 8, "part"}};
  uint32_t whole = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE(row.end);
    sceneDef s;
    s.lookDown();
    rawMaterialDef white = rtraceMaterial(0, 0xFFFFFF);
    s.add(floorQuad(5), &white);
    lightDef *l = s.light(0, 5, 0);
    l->fallBegin = row.begin;
    l->fallEnd = row.end;
    l->fallBegin2 = row.begin * row.begin;
    l->fallEnd2 = row.end * row.end;
    uint32_t p = s.centre();
    if (!strcmp(row.expect, "whole")) {
      if (!whole)
        whole = p;
      EXPECT_EQ(whole, p);
      EXPECT_EQ(0xFDFDFDu, p);  // white light, 255 x 255 / 65535 of white
    } else if (!strcmp(row.expect, "none")) {
      EXPECT_EQ(0u, p);
    } else {
      EXPECT_GT(p, 0u);
      EXPECT_LT(p, whole);
    }
  }
}

// A texture repeats beyond its edges in the tracer as in the view renderer:
// a quad whose texture positions span four widths of a texture of two
// stripes shows its eight stripes in both, in the same places (pixels next
// to a stripe's edge aside, where bilinear and nearest sampling part).
TEST(RaytraceTest, TexturesRepeatAsTheViewRendererDrawsThem)
{
  const int W = 80, H = 60;
  rasterDef *stripes = rasterNew(16, 16, 0);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
      stripes->pixels[y * 16 + x] = x < 8 ? 0xC03020 : 0x2040C0;
  rawMaterialDef white = rtraceMaterial(0x404040, 0xFFFFFF);
  sceneDef s;
  obj3dDef *quad = s.add(rect({-4, -3, 0}, {8, 0, 0}, {0, 6, 0}), &white);
  s.texture(quad, stripes, {{0, 0}, {64, 0}, {64, 48}, {0, 48}});
  s.light(0, 0, 10);
  rasterDef *traced = s.render(W, H);

  // The view renderer from the same camera: the rows of a view looking
  // along it (right = up x direction, up, direction).
  mat3dDef camera;
  mat3dIdentity(&camera);
  vec3dDef rows[3], eye = s.camera.position;
  rows[1] = s.camera.up;
  rows[2] = s.camera.direction;
  vec3dCross(&rows[0], &rows[1], &rows[2]);
  for (int r = 0; r < 3; r++) {
    camera.m[4 * r] = rows[r].x, camera.m[4 * r + 1] = rows[r].y, camera.m[4 * r + 2] = rows[r].z;
    camera.m[4 * r + 3] = -vec3dDot(&eye, &rows[r]);
  }
  rasterDef *drawn = rasterNew(W, H, 0);
  ASSERT_TRUE(render3dInit(NULL));
  ASSERT_TRUE(render3dSetRaster(drawn));
  render3dSetCamera(&camera);
  render3dSetFocal((float)W * s.job->focal);
  render3dClearLights();
  render3dAddLight(&s.job->lights[0]);
  render3dClearObjects();
  mat3dDef id;
  mat3dIdentity(&id);
  render3dAddObject(quad, &id);
  render3dDrawShadedRaster();

  // Stripes along the middle row: 1 red, 2 blue, 0 nothing.
  auto stripeOf = [&](const rasterDef *r, int x) {
    uint32_t p = r->pixels[(H / 2) * W + x];
    return p == 0 ? 0 : channel(p, 0) > channel(p, 2) ? 1 : 2;
  };
  int runs[2] = {0, 0}, compared = 0;
  const rasterDef *images[2] = {traced, drawn};
  for (int i = 0; i < 2; i++)
    for (int x = 1; x < W; x++)
      runs[i] += stripeOf(images[i], x) != 0 && stripeOf(images[i], x) != stripeOf(images[i], x - 1);
  // Eight stripes, and a sliver of the next tile at the quad's far edge.
  EXPECT_GE(runs[1], 8) << "the view renderer's stripes";
  EXPECT_EQ(runs[1], runs[0]) << "the tracer's stripes";
  for (int x = 1; x + 1 < W; x++) {
    int a = stripeOf(traced, x), b = stripeOf(drawn, x);
    if (a == 0 || stripeOf(traced, x - 1) != a || stripeOf(traced, x + 1) != a || stripeOf(drawn, x - 1) != b ||
        stripeOf(drawn, x + 1) != b)
      continue;
    compared++;
    EXPECT_EQ(b, a) << "column " << x;
  }
  EXPECT_GT(compared, 30);
  render3dReset();
  rasterFree(drawn);
  rasterFree(stripes);
}

// ---- faces the tracer must survive -------------------------------------------------------

TEST(RaytraceTest, LargeFacesMissingMaterialsAndStrayTexturePositionsAreSafe)
{
  sceneDef s;
  // A disk of 600 corners facing the camera.
  std::vector<float> xyz;
  std::vector<int> corners;
  for (int k = 0; k < 600; k++) {
    double a = 2 * M_PI * k / 600;
    xyz.insert(xyz.end(), {(float)(2 * cos(a)), (float)(2 * sin(a)), 0});
    corners.push_back(k);
  }
  rawMaterialDef grey = rtraceMaterial(0x404040, 0xC0C0C0);
  obj3dDef *disk = s.add(meshkitBuild(xyz, {corners}), &grey);
  EXPECT_EQ(0x404040u, s.centre());
  // The default material stands in for none.
  face3dSetMaterial(&disk->faces[0], NULL);
  uint32_t p = s.centre();
  EXPECT_EQ(defaultMat.ambient[0], channel(p, 0));
  // Texture positions far outside a 4 x 4 texture, and a light.
  face3dSetMaterial(&disk->faces[0], &grey);
  rasterDef *tex = testMarkedRaster(4, 4);
  s.texture(disk, tex, {{-500, 90000}, {700, -3}, {5, 5}});
  s.light(0, 0, 10);
  rasterDef *r = s.render(32, 20);
  EXPECT_NE(0u, testPixel(r, 16, 10));
  rasterFree(tex);
}

// ---- golden images -----------------------------------------------------------------------

const int GW = 160, GH = 100;

// A floor, a red box and a green box seen from above and in front.
void stage(sceneDef &s, rawMaterialDef *floorMat, rawMaterialDef *a, rawMaterialDef *b)
{
  s.look({4, 6, 9}, {0, 0.5f, 0});
  s.add(floorQuad(4), floorMat);
  s.add(meshkitBox(-2, 0, -1, 0, 2, 1), a);
  s.add(meshkitBox(0.5f, 0, 0.5f, 1.5f, 1, 1.5f), b);
}

rasterDef *rtraceChecker(int w, int h, int cell)
{
  rasterDef *r = rasterNew(w, h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      r->pixels[y * w + x] = ((x / cell + y / cell) & 1) ? 0xE0E020 : 0x2040C0;
  return r;
}

struct goldenCaseDef {
  const char *name;
  std::function<void(sceneDef &, std::vector<rawMaterialDef> &)> build;
};

TEST(RaytraceGolden, SmallScenes)
{
  const goldenCaseDef cases[] = {
      {"ambient", [](sceneDef &s, std::vector<rawMaterialDef> &m) {
         m = {rtraceMaterial(0x303030, 0xFFFFFF), rtraceMaterial(0xC03020, 0), rtraceMaterial(0x20A040, 0)};
         stage(s, &m[0], &m[1], &m[2]);
       }},
      {"spot-fade", [](sceneDef &s, std::vector<rawMaterialDef> &m) {
         m = {rtraceMaterial(0x101010, 0xFFFFFF), rtraceMaterial(0x200000, 0xFF4030, 0xFFFFFF, 20),
              rtraceMaterial(0x002000, 0x30FF40)};
         stage(s, &m[0], &m[1], &m[2]);
         lightDef *l = s.light(0, 6, 2);
         l->spot = 1;
         l->spotDir = {};
         l->spotDir.y = -0.8f;
         l->spotDir.z = -0.6f;
         l->spotCosInner = cosf(20 * (float)M_PI / 180);
         l->spotCosOuter = cosf(35 * (float)M_PI / 180);
         l->fallBegin = 4, l->fallEnd = 9, l->fallBegin2 = 16, l->fallEnd2 = 81;
       }},
      {"red-shadow", [](sceneDef &s, std::vector<rawMaterialDef> &m) {
         m = {rtraceMaterial(0x202020, 0xFFFFFF), rtraceMaterial(0x100000, 0xFF2020, 0, 0, 120), rtraceMaterial(0, 0xFFFFFF)};
         s.look({4, 6, 9}, {0, 0.5f, 0});
         s.add(floorQuad(4), &m[0]);
         // Facing the floor: the camera above never sees it, its shadow shows.
         s.add(rect({-1.5f, 2, -1.5f}, {3, 0, 0}, {0, 0, 3}), &m[1]);
         s.add(meshkitBox(1.5f, 0, -3, 2.5f, 1, -2), &m[2]);
         s.light(0.5f, 6, 0.5f);
       }},
      {"reflect-0", [](sceneDef &s, std::vector<rawMaterialDef> &m) {
         m = {rtraceMaterial(0x101020, 0x404060, 0, 0, 0, 180), rtraceMaterial(0x300000, 0xFF3020, 0xFFFFFF, 30),
              rtraceMaterial(0x003000, 0x20FF30)};
         stage(s, &m[0], &m[1], &m[2]);
         s.light(3, 8, 5);
         s.job->depth = 0;
       }},
      {"reflect-5", [](sceneDef &s, std::vector<rawMaterialDef> &m) {
         m = {rtraceMaterial(0x101020, 0x404060, 0, 0, 0, 180), rtraceMaterial(0x300000, 0xFF3020, 0xFFFFFF, 30, 0, 128),
              rtraceMaterial(0x003000, 0x20FF30, 0, 0, 0, 128)};
         stage(s, &m[0], &m[1], &m[2]);
         s.light(3, 8, 5);
         s.job->depth = 5;
       }},
      {"texture", [](sceneDef &s, std::vector<rawMaterialDef> &m) {
         m = {rtraceMaterial(0x202020, 0xFFFFFF), rtraceMaterial(0x202020, 0xFFFFFF)};
         stage(s, &m[0], &m[1], &m[1]);
         rasterDef *tex = rtraceChecker(32, 32, 4);
         s.texture(s.job->meshes[1], tex, {{0, 0}, {31, 0}, {31, 31}, {0, 31}});
         rasterFree(tex);
         s.light(3, 8, 5);
       }},
      {"background", [](sceneDef &s, std::vector<rawMaterialDef> &m) {
         m = {rtraceMaterial(0x202020, 0xC0C0C0), rtraceMaterial(0x200000, 0xFF4030), rtraceMaterial(0x002000, 0x30FF40)};
         s.look({4, 6, 9}, {0, 0.5f, 0});
         s.add(meshkitBox(-2, 0, -1, 0, 2, 1), &m[1]);
         s.add(meshkitBox(0.5f, 0, 0.5f, 1.5f, 1, 1.5f), &m[2]);
         s.light(3, 8, 5);
         rasterDef *bg = rasterNew(40, 25, 0);
         for (int y = 0; y < 25; y++)
           for (int x = 0; x < 40; x++)
             bg->pixels[y * 40 + x] = (uint32_t)(x * 6) << 16 | (uint32_t)(y * 10) << 8 | 0x60;
         s.job->background = bg;
         s.job->backgroundKind = 1;
       }},
      {"smooth", [](sceneDef &s, std::vector<rawMaterialDef> &m) {
         m = {rtraceMaterial(0x181818, 0xFFFFFF), rtraceMaterial(0x100010, 0xC040FF, 0xFFFFFF, 12)};
         s.look({4, 6, 9}, {0, 0.5f, 0});
         s.add(floorQuad(4), &m[0]);
         // A box whose corners carry normals from its centre.
         obj3dDef *box = s.add(meshkitBox(-1, 0, -1, 1, 2, 1), &m[1]);
         box->nbNormals = box->nbVertices;
         box->normals = (vertex3dDef *)memCalloc(box->nbNormals, sizeof(vertex3dDef));
         for (int v = 0; v < box->nbVertices; v++) {
           vec3dDef n = {box->vertices[v].x, box->vertices[v].y - 1, box->vertices[v].z};
           vec3dNormalize(&n);
           box->normals[v].x = n.x, box->normals[v].y = n.y, box->normals[v].z = n.z;
         }
         for (int f = 0; f < box->nbFaces; f++) {
           face3dDef *face = &box->faces[f];
           face->normalIndexes = (int *)memAlloc(face->nbPoints * sizeof(int));
           memcpy(face->normalIndexes, face->vertexIndexes, face->nbPoints * sizeof(int));
         }
         s.light(3, 8, 5);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    sceneDef s;
    std::vector<rawMaterialDef> mats;
    mats.reserve(8);
    c.build(s, mats);
    EXPECT_TRUE(testGolden(std::string("raytrace/") + c.name + ".ppm", s.render(GW, GH)));
  }
}

}  // namespace
