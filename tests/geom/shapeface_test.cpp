// Shapes to faces: the square, the square with a hole (areas, windings, the
// slab as a solid), holes outside every outline, and bridges that would run
// through another hole's corner.
#include <math.h>

#include "geomkit.h"
#include "massprop.h"
#include "meshkit.h"
#include "shapeface.h"

namespace {

class ShapeFaceTest : public GeomTest {};

curve2dDef *loop(std::initializer_list<float> xy)
{
  poly2dDef *p = meshkitPolygon(xy);
  curve2dDef *c = curve2dFromPoly2d(p, 1, 0);
  poly2dFree(p);
  return c;
}

// Signed area of a face seen from +z.
float faceArea(const obj3dDef *m, int f)
{
  const face3dDef &face = m->faces[f];
  poly2dDef *p = poly2dNew(face.nbPoints);
  for (int k = 0; k < face.nbPoints; k++)
    p->points[k] = {m->vertices[face.vertexIndexes[k]].x, m->vertices[face.vertexIndexes[k]].y};
  vec3dDef n;
  poly2dNormal(p, &n);
  poly2dFree(p);
  return n.z;
}

TEST_F(ShapeFaceTest, SquareFaceAndSlab)
{
  shape2dDef *s = shape2dNew();
  shape2dAddCurve(s, loop({0, 0, 2, 0, 2, 2, 0, 2}));
  obj3dDef *flat = shape2dToObj3d(s, 4, 5.0f);
  ASSERT_NE(flat, nullptr);
  ASSERT_EQ(flat->nbFaces, 1);
  const int rev[4] = {3, 2, 1, 0};
  for (int k = 0; k < 4; k++)
    EXPECT_EQ(flat->faces[0].vertexIndexes[k], rev[k]);
  EXPECT_EQ(flat->faces[0].norm.z, -1.0f);
  EXPECT_EQ(flat->vertices[2].z, 0.0f);
  obj3dFree(flat);
  for (float t : {1.0f, -3.0f}) {
    obj3dDef *slab = shape2dToSlab(s, 4, t);
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->nbVertices, 8);
    EXPECT_EQ(slab->nbFaces, 6);
    EXPECT_TRUE(meshkitValidate(slab, 0, 2));
    massPropsDef *mp = obj3dMassProperties(slab, 1.0f);
    EXPECT_NEAR(mp->mass, 4.0f * fabsf(t), 1e-5);
    massPropsFree(mp);
    obj3dFree(slab);
  }
  shape2dFree(s);
  EXPECT_EQ(shape2dToObj3d(NULL, 4, 0), nullptr);
  shape2dDef *empty = shape2dNew();
  EXPECT_EQ(shape2dToSlab(empty, 4, 1), nullptr);
  EXPECT_EQ(shape2dToPolygons(empty, 4), nullptr);
  shape2dFree(empty);
}

TEST_F(ShapeFaceTest, SquareWithAHole)
{
  shape2dDef *s = shape2dNew();
  shape2dAddCurve(s, loop({0, 0, 4, 0, 4, 4, 0, 4}));
  shape2dAddCurve(s, loop({1, 1, 3, 1, 3, 3, 1, 3}));  // turned into a hole
  obj3dDef *flat = shape2dToObj3d(s, 4, 0);
  ASSERT_NE(flat, nullptr);
  ASSERT_EQ(flat->nbFaces, 2);
  EXPECT_EQ(flat->faces[0].nbPoints + flat->faces[1].nbPoints, 12);
  float total = 0;
  for (int f = 0; f < 2; f++) {
    float a = faceArea(flat, f);
    EXPECT_LT(a, 0.0f) << f;  // clockwise seen from +z
    total += a;
  }
  EXPECT_NEAR(total, -(16.0f - 4.0f), 1e-5);
  obj3dFree(flat);

  obj3dDef *slab = shape2dToSlab(s, 4, 1.0f);
  ASSERT_NE(slab, nullptr);
  EXPECT_EQ(slab->nbVertices, 16);
  EXPECT_EQ(slab->nbFaces, 12);
  EXPECT_TRUE(meshkitValidate(slab, 0, 0));  // a ring: genus 1
  massPropsDef *mp = obj3dMassProperties(slab, 1.0f);
  EXPECT_NEAR(mp->mass, 12.0f, 1e-4);
  massPropsFree(mp);
  obj3dFree(slab);
  shape2dFree(s);
}

TEST_F(ShapeFaceTest, HoleOutsideEveryOutline)
{
  shape2dDef *s = shape2dNew();
  curve2dDef *cw = loop({5, 5, 5, 6, 6, 6, 6, 5});
  shape2dAddCurve(s, loop({0, 0, 1, 0, 1, 1, 0, 1}));
  shape2dAddCurve(s, cw);
  EXPECT_EQ(cw->clockwise, 0);  // alone, it runs counter-clockwise: an outline
  curve2dReverse(cw);           // made a hole by hand
  obj3dDef *flat = shape2dToObj3d(s, 4, 0);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->nbFaces, 1);
  obj3dFree(flat);
  obj3dDef *slab = shape2dToSlab(s, 4, 1);
  EXPECT_EQ(slab->nbFaces, 2 + 8);  // its walls stay
  obj3dFree(slab);
  shape2dFree(s);
}

// A curve whose points were removed down to one or two encloses nothing:
// no face of fewer than three corners, so no flat mesh.
TEST_F(ShapeFaceTest, CurvesOfOneOrTwoPointsGiveNoFace)
{
  for (auto xy : {std::initializer_list<float>{1, 1}, std::initializer_list<float>{0, 0, 2, 1}}) {
    shape2dDef *s = shape2dNew();
    shape2dAddCurve(s, loop(xy));
    obj3dDef *flat = shape2dToObj3d(s, 4, 0);
    EXPECT_EQ(flat, nullptr) << xy.size() / 2;
    obj3dFree(flat);
    shape2dFree(s);
  }
}

// How many faces of the flat mesh hold each sample point: one inside the
// outline and outside the holes, none elsewhere.
void expectCoveredOnce(const obj3dDef *m, float w, const std::vector<std::vector<float>> &holes)
{
  for (float y = 0.013f; y < w; y += 0.25f)
    for (float x = 0.021f; x < w; x += 0.25f) {
      vec3dDef p = {x, y, 0};
      int inHole = 0;
      for (auto &h : holes) {
        poly2dDef *poly = poly2dNew((int)h.size() / 2);
        for (int k = 0; k < poly->count; k++)
          poly->points[k] = {h[2 * k], h[2 * k + 1]};
        const float q[2] = {x, y};
        inHole |= poly2dContainsPoint(q, poly);
        poly2dFree(poly);
      }
      int covered = 0;
      for (int f = 0; f < m->nbFaces; f++)
        covered += obj3dFaceContainsPoint(&p, m, f);
      ASSERT_EQ(covered, inHole ? 0 : 1) << x << ", " << y;
    }
}

TEST_F(ShapeFaceTest, BridgesNeverRunThroughAnotherHolesCorner)
{
  // The closest bridge of the first hole, (0, 0)-(4, 4), runs exactly
  // through the corner (2, 2) of the second: it must wait until the second
  // hole has been joined.
  std::vector<float> h1 = {4, 4, 4, 6, 6, 6, 6, 4}, h2 = {2, 2, 3, 1, 2, 1};
  shape2dDef *s = shape2dNew();
  shape2dAddCurve(s, loop({0, 0, 10, 0, 10, 10, 0, 10}));
  shape2dAddCurve(s, loop({4, 4, 4, 6, 6, 6, 6, 4}));
  shape2dAddCurve(s, loop({2, 2, 3, 1, 2, 1}));
  ASSERT_EQ(s->curves[1]->clockwise, 1);
  ASSERT_EQ(s->curves[2]->clockwise, 1);
  obj3dDef *flat = shape2dToObj3d(s, 4, 0);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->nbFaces, 3);
  float total = 0;
  for (int f = 0; f < flat->nbFaces; f++)
    total += faceArea(flat, f);
  EXPECT_NEAR(total, -(100.0f - 4.0f - 0.5f), 1e-4);
  expectCoveredOnce(flat, 10, {h1, h2});
  obj3dFree(flat);
  // The closest bridge of a hole crossing another hole: tried again later.
  shape2dDef *t = shape2dNew();
  shape2dAddCurve(t, loop({0, 0, 10, 0, 10, 10, 0, 10}));
  shape2dAddCurve(t, loop({4, 4, 4, 6, 6, 6, 6, 4}));
  shape2dAddCurve(t, loop({1.5f, 2.5f, 2.5f, 1.5f, 1.5f, 1.5f}));
  flat = shape2dToObj3d(t, 4, 0);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->nbFaces, 3);
  expectCoveredOnce(flat, 10, {h1, {1.5f, 2.5f, 2.5f, 1.5f, 1.5f, 1.5f}});
  obj3dFree(flat);
  shape2dFree(t);
  shape2dFree(s);
}

}  // namespace
