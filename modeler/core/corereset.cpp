/*
 * Runs the core modules' own resets one by one, the toolkit's after them.
 */
#include "corereset.h"

#include "light3d.h"
#include "material.h"
#include "planecut.h"
#include "render3d.h"
#include "tkreset.h"

void coreResetAll()
{
  render3dReset();
  render3dLightReset();
  render3dTimeReset();
  rawMaterialResetDefaults();
  planeCutReset();
  toolkitResetAll();
}
