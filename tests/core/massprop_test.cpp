// Mass properties against the analytic values of a cube, a box and a
// tetrahedron.
#include <math.h>

#include "massprop.h"
#include "meshkit.h"

namespace {

// Compares obj3dMassProperties with mass, centre and inertia worked out by hand for simple shapes.
// A test builds a mesh, asks for its properties at a density, checks them and frees both results.
// Inertia is expected about the centre of mass, not the origin, and mass carries the sign of the
// face normals.
class MassTest : public MeshTest {};

void expectProps(const massPropsDef *p, double mass, const double c[3], const double I[9], const char *what)
{
  // A failed assertion leaves this helper only; the calling test runs on after it.
  ASSERT_NE(p, nullptr);
  double tol = 1e-5 * (1 + fabs(mass));
  EXPECT_NEAR(p->mass, mass, tol) << what;
  EXPECT_NEAR(p->center.x, c[0], 1e-5) << what;
  EXPECT_NEAR(p->center.y, c[1], 1e-5) << what;
  EXPECT_NEAR(p->center.z, c[2], 1e-5) << what;
  for (int i = 0; i < 9; i++)
    EXPECT_NEAR(p->inertia[i], I[i], 1e-5 * (1 + fabs(I[i]))) << what << " inertia " << i;
}

TEST_F(MassTest, UnitCube)
{
  obj3dDef *m = meshkitCube();
  const double c[3] = {0.5, 0.5, 0.5}, I[9] = {1 / 6.0, 0, 0, 0, 1 / 6.0, 0, 0, 0, 1 / 6.0};
  massPropsDef *p = obj3dMassProperties(m, 1);
  EXPECT_EQ(p->density, 1);
  expectProps(p, 1, c, I, "cube");
  massPropsFree(p);
  // Inertia grows with density as mass does: 2 * (1 + 1) / 12 = 1/3.
  const double I2[9] = {1 / 3.0, 0, 0, 0, 1 / 3.0, 0, 0, 0, 1 / 3.0};
  p = obj3dMassProperties(m, 2);
  expectProps(p, 2, c, I2, "density 2");
  massPropsFree(p);
  obj3dFree(m);
}

TEST_F(MassTest, InwardNormalsGiveNegativeMass)
{
  obj3dDef *m = meshkitCube();
  // Corners in the other order turn every normal inward.
  for (int i = 0; i < m->nbFaces; i++) {
    int *v = m->faces[i].vertexIndexes, n = m->faces[i].nbPoints;
    for (int k = 0; k < n / 2; k++) {
      int t = v[k];
      v[k] = v[n - 1 - k];
      v[n - 1 - k] = t;
    }
  }
  // The stored planes still belong to the old corner order, so the normals turn only once they are
  // computed again.
  obj3dComputeFacePlanes(m);
  EXPECT_LT(m->faces[1].norm.z, 0);  // the top face
  massPropsDef *p = obj3dMassProperties(m, 1);
  EXPECT_NEAR(p->mass, -1, 1e-6);
  massPropsFree(p);
  obj3dFree(m);
}

TEST_F(MassTest, BoxOffTheOrigin)
{
  double a = 2, b = 3, c = 5;
  obj3dDef *m = meshkitBox(1, -2, 4, 1 + 2, -2 + 3, 4 + 5);
  // The volume is 30, so mass is 15 and the first moment 15 * (9 + 25) / 12 = 42.5.
  double mass = a * b * c * 0.5;
  const double ctr[3] = {2, -0.5, 6.5};
  const double I[9] = {mass * (b * b + c * c) / 12, 0, 0, 0, mass * (a * a + c * c) / 12, 0, 0, 0,
                       mass * (a * a + b * b) / 12};
  massPropsDef *p = obj3dMassProperties(m, 0.5f);
  expectProps(p, mass, ctr, I, "box");
  massPropsFree(p);
  obj3dFree(m);
}

// The corner tetrahedron: volume 1/6, centre (1/4, 1/4, 1/4), moments about
// the centre 1/80 on the diagonal and 1/480 off it.
TEST_F(MassTest, Tetrahedron)
{
  obj3dDef *m = meshkitTetra();
  const double c[3] = {0.25, 0.25, 0.25};
  const double d = 1 / 80.0, o = 1 / 480.0;
  const double I[9] = {d, o, o, o, d, o, o, o, d};
  massPropsDef *p = obj3dMassProperties(m, 1);
  expectProps(p, 1 / 6.0, c, I, "tetrahedron");
  massPropsFree(p);
  obj3dFree(m);
}

// A degenerate face adds nothing instead of dividing by a zero normal.
TEST_F(MassTest, ZeroNormalFacesAddNothing)
{
  // The fifth face repeats vertex 4, so it has no area; the other four close the corner
  // tetrahedron, whose volume must stay 1/6.
  obj3dDef *m = meshkitBuild({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 2, 2},
                             {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}, {0, 4, 4}});
  massPropsDef *p = obj3dMassProperties(m, 1);
  EXPECT_NEAR(p->mass, 1 / 6.0, 1e-6);
  EXPECT_FALSE(isnan(p->inertia[0]));
  massPropsFree(p);
  obj3dFree(m);
}

}  // namespace
