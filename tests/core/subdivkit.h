// Checks shared by the subdivision and symmetry tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vec3d.h"

// p within tol of (x, y, z), component by component.
inline void expectPoint(const vec3dDef &p, float x, float y, float z, const std::string &what, float tol = 1e-6f)
{
  EXPECT_NEAR(p.x, x, tol) << what;
  EXPECT_NEAR(p.y, y, tol) << what;
  EXPECT_NEAR(p.z, z, tol) << what;
}
