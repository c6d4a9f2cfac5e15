// The UV view: a view in draw mode 7 while the projector mode is open shows
// the current projector's colour texture laid flat (scaled by the view's
// zoom, its brightness changed by the projector's luminosity, cached in the
// view's displayBitmap), the UV edges and points, the UV selection and the
// manipulators of the UV tools, and a title with the zoom.
//
// Navigation: Alt drags pan (matrix.m[3], m[7]: the image's offset from the
// view centre, y upwards), + and - zoom (orthographic) or move in depth
// (m[11]), F fits the texture, W resets the pan, the arrows pan by 10, Home
// toggles the manipulators, D and d leave to Phong and wire drawing, O and
// the corner icon open the view configuration, Enter leaves the mode, the
// right button opens the UV popup.  Other events go to the UV tools; a drag
// the views end (view.h) puts the UV points it moved back (uvToolsCancel).
#pragma once

#include <stddef.h>

#include "graphobj.h"

struct viewDef;

// The cached image holds the whole texture at the zoom, so its size grows
// with the square of the zoom: a drawing holds the zoom at uvZoomLimit.
enum { UV_IMAGE_MAX_BYTES = 64 << 20 };
// The largest zoom, in quarter steps, at which a width x height texture's
// image stays within UV_IMAGE_MAX_BYTES; never below 1 (a texture larger
// than that is shown whole at zoom 1, as it is).
float uvZoomLimit(int width, int height);

// The view drawing's UV overlay (OVERLAY_UV_VIEW); 1.
int drawUvView(graphObjDef *view);
void drawUvViewOverlay(graphObjDef *view);
// The title of a UV view with a texture: "UV Projected", with the zoom
// (" - x 2", " - % 4") in an orthographic view.
void uvViewTitle(const viewDef *v, char *out, size_t size);
// The views' event function in the UV view (viewSetUvEvent); 1.
int uvViewEvent(int event, int x, int y, int key, graphObjDef *view);
// Tests: the pan drag and the tools' state back to their start.
void uvViewReset();
