// View records.
#include "viewrec.h"

#include <stdarg.h>
#include <stdio.h>

#include "draw.h"
#include "raster.h"
#include "view.h"
#include "zvmem.h"

// The record's info-text callback: the shell's info area, when it has one.
static void viewInfoText(int, const char *text) { viewShowInfo(text); }

// The view's own callback comes first; a NULL view or one without a callback falls back to the
// shell's hook, and with neither set the text is dropped.
void viewInfoShow(graphObjDef *view, const char *text)
{
  viewDef *v = view ? viewOf(view) : NULL;
  void (*show)(int, const char *) = v && v->infoText ? v->infoText : viewHooks.infoText;
  if (show)
    show(0, text);
}

void viewInfof(graphObjDef *view, const char *fmt, ...)
{
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  // Longer texts are cut to 511 characters and the closing zero.
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  viewInfoShow(view, text);
}

viewDef *viewNew(modDocDef *doc)
{
  // The zeroed memory supplies what is not set below: perspective projection, no rasters, no
  // display image.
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
  // The rasters belong to the record and go with it; the document is only referred to and stays.
  rasterFree(v->renderRaster);
  rasterFree(v->background);
  rasterFree(v->backgroundImage);
  if (v->displayBitmap)
    freeImage(v->displayBitmap);
  memFree(v);
}
