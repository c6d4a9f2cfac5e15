/*
 * Builds pyramids and mesh objects for the scene tests; the intermediate images are freed here,
 * leaving the caller only the pyramid to free.
 */
#include "scenekit.h"

#include "midmap.h"
#include "raster.h"

midmapDef *scenekitPyramid(int w, int h, int grey)
{
  rasterDef *r = testMarkedRaster(w, h);
  midmapDef *m = NULL;
  if (grey) {
    morasterDef *g = morasterFromRaster(r);
    m = midmapNewGrey(g);
    morasterFree(g);
  } else {
    m = midmapNew(r, MIDMAP_RASTER);
  }
  rasterFree(r);
  return m;
}

modObjDef *scenekitObject(obj3dDef *mesh, const char *name, int type)
{
  return modObjNew(&modDoc, type, name, mesh);
}
