// The placement of a view's background image: the loaded image with its
// offset, scale and rotation, and the placed copy (scaled and turned once)
// that the view drawing centres on the view's centre shifted by the offset.
// The views keep these fields in their own record (viewDef's backgroundImage
// .. backgroundAngle); viewBackgroundApply recomputes a view's placed copy.
#pragma once

#include <stdint.h>

struct rasterDef;
struct viewDef;

struct rasterPosDef {
  rasterDef *source;   // the loaded image; owned by the record (NULL: none)
  int offsetX;         // pixels right of the view centre
  int offsetY;         // pixels below the view centre
  float scaleX;        // 1.0 at loading
  float scaleY;
  int angle;           // whole degrees, 0 at loading
};

// The placed raster, a new raster owned by the caller; NULL without a record
// or source (or when memory runs out).  Scales of exactly 1.0 and angle 0
// copy the source; otherwise it is resampled to trunc(scale x size) (at
// least 1 x 1) and turned by the angle, the uncovered corners filled with
// background (0x00RRGGBB).  The offsets are the drawing's.
rasterDef *rasterPosApply(const rasterPosDef *pos, uint32_t background);
// A record holding a deep copy of raster: offsets 0, scales 1.0, angle 0.
// NULL when memory runs out.
rasterPosDef *rasterPosNew(const rasterDef *raster);
// Frees the record and its raster; NULL ignored.
void rasterPosFree(rasterPosDef *pos);

// The view's placed background made again from its image and placement
// (the old one freed; none without an image).
void viewBackgroundApply(viewDef *view, uint32_t background);
