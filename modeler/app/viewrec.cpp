// View records.
#include "viewrec.h"

#include <string.h>

#include "draw.h"
#include "mainwin.h"
#include "zvmem.h"

// Returns NULL when the allocation fails; the record keeps the doc pointer itself, not a copy.
viewDef *viewNew(modDocDef *doc)
{
  viewDef *v = (viewDef *)memCalloc(1, sizeof(viewDef));
  if (!v)
    return NULL;
  v->zoom = 1.0f;
  v->fov = 66;
  mat3dIdentity(&v->matrix);
  // Must come after mat3dIdentity, which would overwrite it.
  v->matrix.m[11] = -150.0f;
  v->drawMode = VIEW_SOLID;
  v->showMarkers = 1;
  v->showManipulators = 1;
  v->doc = doc;
  v->infoText = showInfoText;
  return v;
}
