// Renderer test kit.
#include "renderkit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "corereset.h"
#include "tables.h"
#include "testkit.h"
#include "zvmem.h"

// Appends one point (push_back keeps GCC's bogus overflow warning on
// initializer-list inserts away in optimised builds).
static void push3(std::vector<float> &v, float x, float y, float z)
{
  v.push_back(x);
  v.push_back(y);
  v.push_back(z);
}

void RenderTest::SetUp()
{
  MeshTest::SetUp();
}

void RenderTest::TearDown()
{
  coreResetAll();
}

// The corners are kept twice: the mesh's own vertices hold the raw screen points at z = 0, while
// the eye triples hold what the routines draw from. Tests can therefore call a raster routine
// directly, without running the pipeline. The caller frees the mesh with obj3dFree.
obj3dDef *renderkitScreenFace(const std::vector<float> &xy, float z, int w, int h)
{
  // Two floats make one corner, so an odd value left over at the end is ignored.
  int n = (int)xy.size() / 2;
  std::vector<float> xyz;
  std::vector<int> face;
  for (int i = 0; i < n; i++) {
    push3(xyz, xy[2 * i], xy[2 * i + 1], 0);
    face.push_back(i);
  }
  obj3dDef *m = meshkitBuild(xyz, {face});
  obj3dReserveEyes(m);
  for (int i = 0; i < n; i++) {
    vec3dDef *p = obj3dVertexEye(m, i);
    // Eye x and y are pixel offsets from the target's centre, with y turned to point up. In a 64 x
    // 64 target, screen (11, 10) becomes (11 - 32, 32 - 10) = (-21, 22).
    p->x = xy[2 * i] - (float)(w >> 1);
    p->y = (float)(h >> 1) - xy[2 * i + 1];
    p->z = z;
  }
  // Frame records and shades, as the painter's pipeline leaves them.
  obj3dReserveFrames(m);
  obj3dReserveShades(m);
  // The record faces the eye and is marked visible whatever the winding of xy, so a reversed face
  // still reaches the routine under test.
  face3dFrame(m, &m->faces[0])->eye = vec3dDef{0, 0, -1};
  face3dFrame(m, &m->faces[0])->visible = 1;
  return m;
}

obj3dDef *renderkitAnchorFace(bool reversed, midmapDef *texture, bool normals)
{
  std::vector<float> xy = {11, 10, 21, 20, 1, 20};
  std::vector<int> uv = {0, 0, 16, 0, 0, 16};
  if (reversed) {
    // Corners and texel positions are reversed together, so each screen corner keeps its texel:
    // (21, 20) has (16, 0) in both orders.
    xy = {1, 20, 21, 20, 11, 10};
    uv = {0, 16, 16, 0, 0, 0};
  }
  obj3dDef *m = renderkitScreenFace(xy, 10, 64, 64);
  if (texture)
    renderkitTexture(m, texture, uv);
  if (normals)
    renderkitNormal(m, 0, 0, -1);
  return m;
}

// The mesh only borrows the pyramid: tests free a mesh and give the same pyramid to the next one,
// so the caller frees it. uv needs two values per corner of face 0, in texels rather than
// fractions.
void renderkitTexture(obj3dDef *mesh, midmapDef *texture, const std::vector<int> &uv)
{
  if (!mesh->textures) {
    mesh->nbTextures = 1;
    mesh->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  }
  mesh->textures[0] = texture;
  face3dDef *f = &mesh->faces[0];
  face3dSetTexture(f, 0);
  for (int k = 0; k < f->nbPoints; k++) {
    face3dTexturePos(f)[k][0] = uv[2 * k];
    face3dTexturePos(f)[k][1] = uv[2 * k + 1];
  }
}

void renderkitNormal(obj3dDef *mesh, float x, float y, float z)
{
  mesh->nbNormals = 1;
  mesh->normals = (vertex3dDef *)memCalloc(1, sizeof(vertex3dDef));
  mesh->normals[0].x = x;
  mesh->normals[0].y = y;
  mesh->normals[0].z = z;
  obj3dReserveNormEyes(mesh);
  *obj3dNormalEye(mesh, 0) = vec3dDef{x, y, z};
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    // Zero-filled indexes make every corner refer to normal 0, the only one there is.
    f->normalIndexes = (int *)memCalloc(f->nbPoints, sizeof(int));
  }
}

// On a target first filled with value this counts the drawn pixels, except those drawn in value
// itself. All 32 bits are compared, so a difference in the top byte alone counts too.
int renderkitCount(const rasterDef *r, uint32_t value)
{
  int n = 0;
  for (int i = 0; i < r->width * r->height; i++)
    n += r->pixels[i] != value;
  return n;
}

rasterDef *renderkitChecker(int w, int h, int cell, uint32_t a, uint32_t b)
{
  rasterDef *r = rasterNew(w, h, 0);
  // The parity of cell column plus cell row picks the colour. With cells of 4, pixel (5, 2) lies
  // in cell (1, 0) and gets b, while (5, 6) lies in cell (1, 1) and gets a.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      r->pixels[y * w + x] = ((x / cell + y / cell) & 1) ? b : a;
  return r;
}

void renderkitRadialNormals(obj3dDef *m)
{
  // Normal v belongs to vertex v, so a face can copy its vertexIndexes as its normalIndexes. This
  // function sets no face indexes; that is left to the callers.
  m->nbNormals = m->nbVertices;
  m->normals = (vertex3dDef *)memCalloc(m->nbNormals, sizeof(vertex3dDef));
  for (int v = 0; v < m->nbVertices; v++) {
    vec3dDef n = m->vertices[v];
    vec3dNormalize(&n);
    m->normals[v].x = n.x;
    m->normals[v].y = n.y;
    m->normals[v].z = n.z;
  }
}

// Vertices run from the north pole through rings - 1 rings to the south pole. With 12 rings and 24
// segments that gives 1 + 11 * 24 + 1 = 266 vertices and 288 faces. rings must be at least 2,
// because both caps need a ring to join.
obj3dDef *renderkitSphere(float r, int rings, int segments)
{
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  push3(xyz, 0, r, 0);
  for (int i = 1; i < rings; i++)
    for (int j = 0; j < segments; j++) {
      // Angles are whole degrees, so a count that does not divide 180 or 360 gives slightly uneven
      // steps: with 7 rings the first lies at 25 degrees.
      int t = 180 * i / rings, p = 360 * j / segments;
      push3(xyz, r * sinDeg(t) * cosDeg(p), r * cosDeg(t), r * sinDeg(t) * sinDeg(p));
    }
  int south = (int)xyz.size() / 3;
  push3(xyz, 0, -r, 0);
  // Ring 1 starts at index 1, after the north pole, and the modulo closes each ring: with 24
  // segments, at(1, 24) is vertex 1 again.
  auto at = [segments](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
  for (int j = 0; j < segments; j++) {
    faces.push_back({0, at(1, j + 1), at(1, j)});
    for (int i = 1; i < rings - 1; i++)
      faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
    faces.push_back({south, at(rings - 1, j), at(rings - 1, j + 1)});
  }
  obj3dDef *m = meshkitBuild(xyz, faces);
  // Outward: turn any face whose plane normal points to the centre.
  for (int i = 0; i < m->nbFaces; i++) {
    face3dDef *f = &m->faces[i];
    // The corner sum stays undivided because only the sign of its dot product with the plane
    // normal matters.
    vec3dDef c = {0, 0, 0};
    for (int k = 0; k < f->nbPoints; k++)
      vec3dAdd(&c, &c, &m->vertices[f->vertexIndexes[k]]);
    if (vec3dDot(&c, &f->norm) < 0) {
      for (int a = 0, b = f->nbPoints - 1; a < b; a++, b--) {
        int t = f->vertexIndexes[a];
        f->vertexIndexes[a] = f->vertexIndexes[b];
        f->vertexIndexes[b] = t;
      }
      // The stored plane still belongs to the old winding, so it is computed again after the swap.
      face3dComputePlane(m, f);
    }
  }
  renderkitRadialNormals(m);
  // The copy waits until all faces are turned; taken earlier, a reversed face would pair its
  // corners with the wrong normals.
  for (int i = 0; i < m->nbFaces; i++) {
    face3dDef *f = &m->faces[i];
    f->normalIndexes = (int *)memAlloc(f->nbPoints * sizeof(int));
    memcpy(f->normalIndexes, f->vertexIndexes, f->nbPoints * sizeof(int));
  }
  return m;
}

testing::AssertionResult renderkitGolden(const rasterDef *r, const std::string &name)
{
  return testGolden("render/" + name, r);
}

testing::AssertionResult renderkitGoldenCanvas(const canvasDef *c, const std::string &name)
{
  rasterDef *r = canvasToRaster(c);
  // Clearing the top byte leaves only RGB to be compared with the golden image.
  for (int i = 0; i < r->width * r->height; i++)
    r->pixels[i] &= 0xFFFFFF;
  testing::AssertionResult res = renderkitGolden(r, name);
  rasterFree(r);
  return res;
}

// ---- The golden scene --------------------------------------------------------------

static mat3dDef scenePlacement(int a, int b, int c, float x, float y, float z)
{
  mat3dDef m;
  mat3dIdentity(&m);
  mat3dFromEuler(&m, a, b, c);
  m.m[3] = x;
  m.m[7] = y;
  m.m[11] = z;
  return m;
}

static void sceneTextureFace(face3dDef *f, int gl, const int (*uv)[2])
{
  face3dSetMap(f, FACE3D_TEXTURE, 0);
  // Gloss sits in texture slot 1, and -1 means no gloss map, as for the quad, whose mesh has a
  // single slot.
  face3dSetMap(f, FACE3D_GLOSS, gl ? 1 : -1);
  for (int k = 0; k < f->nbPoints; k++) {
    face3dTexturePos(f)[k][0] = uv[k % 4][0];
    face3dTexturePos(f)[k][1] = uv[k % 4][1];
  }
}

// Gives the cube's visible faces, in order, the kinds of the list.
static void sceneDressCube(renderkitSceneDef *s, obj3dDef *m, const mat3dDef &place, const int *kinds, int n)
{
  static const int uv[4][2] = {{0, 0}, {128, 0}, {128, 80}, {0, 80}};
  m->nbTextures = 2;
  m->textures = (midmapDef **)memCalloc(2, sizeof(midmapDef *));
  m->textures[0] = s->texture;
  m->textures[1] = s->gloss;
  renderkitRadialNormals(m);  // a rounded look
  // Visibility depends on the placement, so the mesh goes to eye space first. renderkitSceneAdd
  // must use the same placement, or other faces than the dressed ones would show.
  obj3dToEye(m, &place);
  int k = 0;
  for (int i = 0; i < m->nbFaces && k < n; i++) {
    face3dDef *f = &m->faces[i];
    if (!face3dVisible(m, f))
      continue;
    int kind = kinds[k++];
    // Kinds 0 to 2 are untextured and 3 to 5 textured; within each group come unlit, flat and
    // per-vertex normals. Kinds 4 and 5 also carry the gloss map.
    if (kind == 0 || kind == 3)
      face3dSetMaterial(f, &s->unlit);
    if (kind == 2 || kind == 5) {
      f->normalIndexes = (int *)memAlloc(f->nbPoints * sizeof(int));
      memcpy(f->normalIndexes, f->vertexIndexes, f->nbPoints * sizeof(int));
    }
    if (kind >= 3)
      sceneTextureFace(f, kind != 3, uv);
    // The pick comes last, once the face has its material, normals and maps.
    s->routinesUsed.insert(face3dPickDrawFunc(f, 4));
  }
}

void renderkitSceneBuild(renderkitSceneDef *s)
{
  s->unlit = defaultMat;
  s->unlit.noShading = 1;
  s->red = defaultMat;
  s->red.diffuse[1] = s->red.diffuse[2] = 40;
  s->red.specular[0] = 255;
  s->red.specular[1] = s->red.specular[2] = 160;
  s->red.shininess = 30;
  s->twoSided = defaultMat;
  s->twoSided.doubleSided = 1;
  // A 128 x 128 texture: gradients under a checker; its gloss map a ramp.
  s->texImage = rasterNew(128, 128, 0);
  // Red and green are twice the column and row, at most 254, so they stay within their bytes. Blue
  // is 40 at (0, 0), 240 at (16, 0) and 40 again at (16, 16).
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++)
      s->texImage->pixels[y * 128 + x] =
          (uint32_t)(x * 2) << 16 | (uint32_t)(y * 2) << 8 | (((x ^ y) & 16) ? 240u : 40u);
  s->texture = midmapNew(s->texImage, MIDMAP_RASTER);
  morasterDef *g = morasterNew(128, 128, 0);
  for (int i = 0; i < 128 * 128; i++)
    g->pixels[i] = (uint8_t)(i % 128 * 2);
  s->gloss = midmapNewGrey(g);
  morasterFree(g);
  s->holeImage = renderkitChecker(32, 32, 8, 0xE0C020, RASTER_TRANSPARENT);
  s->holes = midmapNew(s->holeImage, MIDMAP_RASTER);

  s->placeA = scenePlacement(30, 35, 20, -1.6f, 1.5f, 8);
  s->placeB = scenePlacement(200, 215, 160, 1.6f, 1.5f, 8);
  s->placeBall = scenePlacement(0, 0, 0, -1.5f, -1.6f, 8);
  s->placeQuad = scenePlacement(10, 0, 0, 1.2f, -1.4f, 7);
  s->cubeA = meshkitBox(-1, -1, -1, 1, 1, 1);
  s->cubeB = meshkitBox(-1, -1, -1, 1, 1, 1);
  const int kindsA[3] = {0, 1, 2}, kindsB[3] = {3, 4, 5};
  sceneDressCube(s, s->cubeA, s->placeA, kindsA, 3);
  sceneDressCube(s, s->cubeB, s->placeB, kindsB, 3);
  s->ball = renderkitSphere(1.3f, 12, 24);
  for (int i = 0; i < s->ball->nbFaces; i++)
    face3dSetMaterial(&s->ball->faces[i], &s->red);
  // All the ball's faces share one material and have vertex normals without textures, so face 0
  // answers for them all.
  s->routinesUsed.insert(face3dPickDrawFunc(&s->ball->faces[0], 4));
  s->quad = meshkitBuild({-1.2f, -1, 0, -1.2f, 1, 0, 1.2f, 1, 0, 1.2f, -1, 0}, {{0, 1, 2, 3}});
  face3dSetMaterial(&s->quad->faces[0], &s->twoSided);
  // The quad measures 2.4 x 2 units, so 77 x 64 texels give about 32 per unit both ways, and the
  // 32-texel image repeats across it.
  static const int quv[4][2] = {{0, 64}, {0, 0}, {77, 0}, {77, 64}};
  s->quad->nbTextures = 1;
  s->quad->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  s->quad->textures[0] = s->holes;
  sceneTextureFace(&s->quad->faces[0], 0, quv);

  mat3dDef cam;
  mat3dIdentity(&cam);
  render3dSetCamera(&cam);
  lightDef key, fill;
  lightInit(&key, -6, 6, 0);
  lightInit(&fill, 6, -6, 0);
  fill.red = 0;
  // The key light must be added first, since the order decides which light counts.
  render3dAddLight(&key);
  render3dAddLight(&fill);  // only the first light lights a frame
}

// Meshes go first because they point to the pyramids, then the pyramids, then the two images kept
// since the build. The materials and placements are plain members and need no release.
void renderkitSceneFree(renderkitSceneDef *s)
{
  obj3dFree(s->cubeA);
  obj3dFree(s->cubeB);
  obj3dFree(s->ball);
  obj3dFree(s->quad);
  midmapFree(s->texture);
  midmapFree(s->gloss);
  midmapFree(s->holes);
  rasterFree(s->texImage);
  rasterFree(s->holeImage);
  s->cubeA = s->cubeB = s->ball = s->quad = NULL;
  s->texture = s->gloss = s->holes = NULL;
  s->texImage = s->holeImage = NULL;
}

void renderkitSceneAdd(renderkitSceneDef *s, bool withQuad)
{
  render3dAddObject(s->cubeA, &s->placeA);
  render3dAddObject(s->cubeB, &s->placeB);
  render3dAddObject(s->ball, &s->placeBall);
  if (withQuad)
    render3dAddObject(s->quad, &s->placeQuad);
}
