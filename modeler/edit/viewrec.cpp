// View records.
#include "viewrec.h"

#include "draw.h"
#include "raster.h"
#include "view.h"
#include "zvmem.h"

// The record's info-text callback: the shell's info area, when it has one.
static void viewInfoText(int ignored, const char *text)
{
  if (viewHooks.infoText)
    viewHooks.infoText(ignored, text);
}

viewDef *viewNew(modDocDef *doc)
{
  viewDef *v = (viewDef *)memCalloc(1, sizeof(viewDef));
  if (!v)
    return NULL;
  v->zoom = 1.0f;
  v->fov = 66;
  mat3dIdentity(&v->matrix);
  v->matrix.m[11] = -150.0f;
  v->drawMode = VIEW_SOLID;
  v->showMarkers = 1;
  v->showManipulators = 1;
  v->doc = doc;
  v->infoText = viewInfoText;
  return v;
}

void viewRecordFree(viewDef *v)
{
  if (!v)
    return;
  rasterFree(v->renderRaster);
  rasterFree(v->background);
  rasterFree(v->backgroundImage);
  if (v->displayBitmap)
    freeImage(v->displayBitmap);
  memFree(v);
}
