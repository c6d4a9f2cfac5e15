// Renderer test kit.
#include "renderkit.h"

#include "../base/ppmfix.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
  render3dReset();
}

void RenderTest::TearDown()
{
  render3dReset();
}

obj3dDef *renderkitScreenFace(const std::vector<float> &xy, float z, int w, int h)
{
  int n = (int)xy.size() / 2;
  std::vector<float> xyz;
  std::vector<int> face;
  for (int i = 0; i < n; i++) {
    push3(xyz, xy[2 * i], xy[2 * i + 1], 0);
    face.push_back(i);
  }
  obj3dDef *m = meshkitBuild(xyz, {face});
  for (int i = 0; i < n; i++) {
    point3dDef *p = &m->vertices[i];
    p->eye.x = xy[2 * i] - (float)(w >> 1);
    p->eye.y = (float)(h >> 1) - xy[2 * i + 1];
    p->eye.z = z;
  }
  m->faces[0].norm.eye = vec3dDef{0, 0, -1};
  m->faces[0].visible = 1;
  return m;
}

void renderkitTexture(obj3dDef *mesh, midmapDef *texture, const std::vector<int> &uv)
{
  if (!mesh->textures) {
    mesh->nbTextures = 1;
    mesh->textures = (midmapDef **)memCalloc(1, sizeof(midmapDef *));
  }
  mesh->textures[0] = texture;
  face3dDef *f = &mesh->faces[0];
  f->textureIndex = 0;
  f->texturePos = (int(*)[2])memAlloc(f->nbPoints * sizeof(int[2]));
  for (int k = 0; k < f->nbPoints; k++) {
    f->texturePos[k][0] = uv[2 * k];
    f->texturePos[k][1] = uv[2 * k + 1];
  }
}

void renderkitNormal(obj3dDef *mesh, float x, float y, float z)
{
  mesh->nbNormals = 1;
  mesh->normals = (point3dDef *)memCalloc(1, sizeof(point3dDef));
  mesh->normals[0].x = mesh->normals[0].eye.x = x;
  mesh->normals[0].y = mesh->normals[0].eye.y = y;
  mesh->normals[0].z = mesh->normals[0].eye.z = z;
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *f = &mesh->faces[i];
    f->normalIndexes = (int *)memCalloc(f->nbPoints, sizeof(int));
  }
}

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
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      r->pixels[y * w + x] = ((x / cell + y / cell) & 1) ? b : a;
  return r;
}

void renderkitRadialNormals(obj3dDef *m)
{
  m->nbNormals = m->nbVertices;
  m->normals = (point3dDef *)memCalloc(m->nbNormals, sizeof(point3dDef));
  for (int v = 0; v < m->nbVertices; v++) {
    vec3dDef n = m->vertices[v];
    vec3dNormalize(&n);
    m->normals[v].x = n.x;
    m->normals[v].y = n.y;
    m->normals[v].z = n.z;
  }
}

obj3dDef *renderkitSphere(float r, int rings, int segments)
{
  std::vector<float> xyz;
  std::vector<std::vector<int>> faces;
  push3(xyz, 0, r, 0);
  for (int i = 1; i < rings; i++)
    for (int j = 0; j < segments; j++) {
      int t = 180 * i / rings, p = 360 * j / segments;
      push3(xyz, r * sinDeg(t) * cosDeg(p), r * cosDeg(t), r * sinDeg(t) * sinDeg(p));
    }
  int south = (int)xyz.size() / 3;
  push3(xyz, 0, -r, 0);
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
    vec3dDef c = {0, 0, 0};
    for (int k = 0; k < f->nbPoints; k++)
      vec3dAdd(&c, &c, &m->vertices[f->vertexIndexes[k]]);
    if (vec3dDot(&c, &f->norm) < 0) {
      for (int a = 0, b = f->nbPoints - 1; a < b; a++, b--) {
        int t = f->vertexIndexes[a];
        f->vertexIndexes[a] = f->vertexIndexes[b];
        f->vertexIndexes[b] = t;
      }
      face3dComputePlane(m, f);
    }
  }
  renderkitRadialNormals(m);
  for (int i = 0; i < m->nbFaces; i++) {
    face3dDef *f = &m->faces[i];
    f->normalIndexes = (int *)memAlloc(f->nbPoints * sizeof(int));
    memcpy(f->normalIndexes, f->vertexIndexes, f->nbPoints * sizeof(int));
  }
  return m;
}

testing::AssertionResult renderkitGolden(const rasterDef *r, const std::string &name)
{
  const char *update = getenv("ZV_UPDATE_GOLDEN");
  if (update && !strcmp(update, "1")) {
    ppmWriteOut(r, name);
    rename(testOutPath(name).c_str(), testDataPath("render/" + name).c_str());
    return testing::AssertionSuccess();
  }
  rasterDef *golden = ppmFixtureRead("render/" + name);
  int diff = -1;
  if (golden && golden->width == r->width && golden->height == r->height) {
    diff = 0;
    for (int i = 0; i < r->width * r->height; i++)
      diff += golden->pixels[i] != r->pixels[i];
  }
  rasterFree(golden);
  if (diff == 0)
    return testing::AssertionSuccess();
  ppmWriteOut(r, name);
  return testing::AssertionFailure() << name << ": differs from the golden image (" << diff
                                     << " pixels; -1: missing or another size); actual written to "
                                     << testOutPath(name);
}
