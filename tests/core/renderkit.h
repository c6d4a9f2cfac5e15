// Test kit of the renderer tests: a renderer fixture, meshes placed directly
// in screen space, textures and a UV sphere.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "meshkit.h"
#include "midmap.h"
#include "obj3d.h"
#include "render3d.h"

// Resets the renderer before each test and closes it after, so every test
// starts from the same state and leaves no block alive.
class RenderTest : public MeshTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A mesh of one face whose corners project to the screen points (X, Y) of a
// w x h target at eye depth z: their eye triples are set as the projection
// stage would leave them.
obj3dDef *renderkitScreenFace(const std::vector<float> &xy, float z, int w, int h);
// The anchor triangle of the routine tests: screen (11, 10), (21, 20), (1, 20)
// of a 64 x 64 target at depth 10, or the same corners reversed; with texel
// positions over a 16 x 16 texture when texture is given, and one normal
// facing the eye when normals is set.
obj3dDef *renderkitAnchorFace(bool reversed, midmapDef *texture, bool normals);
// Gives face 0 of the mesh the texture (slot 0) and the texel positions
// (u, v per corner).
void renderkitTexture(obj3dDef *mesh, midmapDef *texture, const std::vector<int> &uv);
// Gives every corner of every face one shared normal with the eye triple n.
void renderkitNormal(obj3dDef *mesh, float x, float y, float z);
// Pixels of r that differ from value.
int renderkitCount(const rasterDef *r, uint32_t value);
// A w x h checker of two colours in cells of cell pixels.
rasterDef *renderkitChecker(int w, int h, int cell, uint32_t a, uint32_t b);
// One normal per vertex, the unit vector from the origin to it.
void renderkitRadialNormals(obj3dDef *mesh);
// A UV sphere of radius r around the origin: rings x segments quads (triangles
// at the poles), outward, with one vertex normal per vertex on every face.
obj3dDef *renderkitSphere(float r, int rings, int segments);
// testGolden of r against tests/data/render/<name>.
testing::AssertionResult renderkitGolden(const rasterDef *r, const std::string &name);

// renderkitGolden of the canvas as RGB (transparent bytes come out white).
testing::AssertionResult renderkitGoldenCanvas(const canvasDef *c, const std::string &name);

// The fixed scene of the renderer's golden images: two cubes whose visible
// faces carry the six kinds of the shaded pick (no shading, flat, Phong,
// texture, textured flat, textured Phong; a 128 x 128 texture with a gloss
// map), a sphere of a red material with vertex normals, and a double-sided
// quad with a see-through checker texture; a key light and a second light
// that does not count.  Framed for a 256 x 256 target at the default focal
// distance.  The record must not move while the meshes point to its
// materials.
struct renderkitSceneDef {
  rasterDef *texImage, *holeImage;
  midmapDef *texture, *holes, *gloss;     // 32-bit colour pyramids, grey gloss
  obj3dDef *cubeA, *cubeB, *ball, *quad;
  mat3dDef placeA, placeB, placeBall, placeQuad;
  rawMaterialDef unlit, red, twoSided;
  std::set<int> routinesUsed;             // row-2 routines the visible faces pick
};
// Builds the scene, sets an identity camera and adds the two lights (the
// renderer must be initialised).
void renderkitSceneBuild(renderkitSceneDef *s);
void renderkitSceneFree(renderkitSceneDef *s);
// Adds the cubes and the ball (and the quad when withQuad) to the object list.
void renderkitSceneAdd(renderkitSceneDef *s, bool withQuad);
