// The UV view's drawing and navigation.
#include "uvview.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "actlog.h"
#include "draw.h"
#include "projector.h"
#include "projint.h"
#include "projrec.h"
#include "raster.h"
#include "rfilter.h"
#include "texture.h"
#include "uvint.h"
#include "uvpopup.h"
#include "uvtools.h"
#include "view.h"
#include "viewpopup.h"
#include "wingraph.h"

// ---- placement ---------------------------------------------------------------------------------

uvPlaceDef uvPlace(graphObjDef *w)
{
  // Without a cached image the origin of texture space is the view centre. With one it is the
  // image's top left corner, placed so that the image is centred and then shifted by the pan: a
  // 400 wide view at left 0, a 256 wide image and a pan of 10 give 200 + 10 - 128 = 82.
  viewDef *v = viewOf(w);
  int W = std::max(w->width, 1), H = std::max(w->height, 1);
  // The fallback of 1 keeps the divisions in uvFromScreen and uvFromScreenF away from zero.
  uvPlaceDef pl = {w->left + W / 2, w->top + H / 2, v->zoom > 0.0f ? v->zoom : 1.0f};
  if (v->displayBitmap) {
    int iw = 0, ih = 0;
    imageSize(v->displayBitmap, &iw, &ih);
    pl.ox += viewTrunc(v->matrix.m[3]) - iw / 2;
    // The pan counts upwards while screen y counts downwards, so it is subtracted here and added
    // for x.
    pl.oy -= viewTrunc(v->matrix.m[7]) + ih / 2;
  }
  return pl;
}

void uvToScreen(const uvPlaceDef &pl, float u, float v, int *x, int *y)
{
  *x = pl.ox + viewTrunc(u * pl.zoom);
  *y = pl.oy + viewTrunc(v * pl.zoom);
}

void uvFromScreen(const uvPlaceDef &pl, int x, int y, int out[2])
{
  out[0] = viewTrunc((float)(x - pl.ox) / pl.zoom);
  out[1] = viewTrunc((float)(y - pl.oy) / pl.zoom);
}

void uvFromScreenF(const uvPlaceDef &pl, int x, int y, float out[2])
{
  // Keeps the fraction that uvFromScreen drops: 10 screen pixels right of the origin at zoom 4 are
  // 2.5 texture pixels here.
  out[0] = (float)(x - pl.ox) / pl.zoom;
  out[1] = (float)(y - pl.oy) / pl.zoom;
}

// ---- drawing -------------------------------------------------------------------------------------

static void title(graphObjDef *w, const char *text)
{
  setColor(w->focus ? viewColors.axes3dColor : viewColors.unselectedAxes3dColor);
  setFont(1, 1, 0);
  int tw, th;
  stringExtent(text, &tw, &th);
  drawString(text, w->left + std::max(w->width, 1) - tw - 18, w->top + th + 1);
  setFont(0, 0, 0);
}

static void line(const uvPlaceDef &pl, const int *a, const int *b)
{
  int ax, ay, bx, by;
  uvToScreen(pl, (float)a[0], (float)a[1], &ax, &ay);
  uvToScreen(pl, (float)b[0], (float)b[1], &bx, &by);
  drawLine(ax, ay, bx, by);
}

static void outline(const uvPlaceDef &pl, const face3dDef *f)
{
  if (!face3dTexturePos(f))
    return;
  // The modulo joins the last corner back to the first, closing the polygon.
  for (int k = 0; k < f->nbPoints; k++)
    line(pl, face3dTexturePos(f)[k], face3dTexturePos(f)[(k + 1) % f->nbPoints]);
}

static void marker(const uvPlaceDef &pl, const int *q)
{
  int x, y;
  uvToScreen(pl, (float)q[0], (float)q[1], &x, &y);
  drawSquareMarker(x, y, UV_PICK);
}

static void midMarker(const uvPlaceDef &pl, const int *a, const int *b)
{
  // The sum is halved only after scaling, so odd sums lose nothing: 3 and 4 at zoom 2 give 7,
  // where halving in integers first would give 6.
  drawSquareMarker(pl.ox + viewTrunc((float)(a[0] + b[0]) * pl.zoom / 2.0f),
                   pl.oy + viewTrunc((float)(a[1] + b[1]) * pl.zoom / 2.0f), UV_PICK);
}

float uvZoomLimit(int width, int height)
{
  if (width < 1 || height < 1)
    return 1.0f;
  // The image is counted at 4 bytes a pixel and grows with the square of the zoom, hence the root.
  // The casts to double keep the product from overflowing an int. For 3000 x 2000 the root is
  // about 1.67, which the next line rounds down to 1.5.
  double z = sqrt((double)UV_IMAGE_MAX_BYTES / (4.0 * (double)width * (double)height));
  z = floor(z * 4.0) / 4.0;
  return z < 1.0 ? 1.0f : (float)z;
}

// The texture scaled by the zoom with the luminosity, as the view's image;
// the zoom is held first where the image would take too much memory.
static void makeImage(viewDef *v, const txtProjDef *p)
{
  const rasterDef *src = p->texture->raster;
  float most = uvZoomLimit(src->width, src->height);
  // The lowered zoom is stored in the view itself, so the placement, the layout lines and the
  // title agree with the image really made.
  if (v->zoom > most)
    v->zoom = most;
  rasterDef *r = rasterResize(src, viewTrunc((float)src->width * v->zoom), viewTrunc((float)src->height * v->zoom));
  // displayBitmap stays null on failure; the layout is still drawn, around the view centre, and
  // the next drawing tries again.
  if (!r)
    return;
  // Works on the scaled copy, so the projector's own texture keeps its brightness.
  rasterBrightness(r, p->luminosity);
  v->displayBitmap = imageFromRaster(r);
  rasterFree(r);
}

static void drawLayout(graphObjDef *w, const uvPlaceDef &pl, txtProjDef *p, obj3dDef *mesh)
{
  int tool = modDoc.toolId;
  setColor(viewColors.selectedColor);
  for (int i = 0; i < p->seamCount; i++)
    if (uvSeamValid(p, mesh, i))
      line(pl, p->uvPoints[p->seams[i].uvA], p->uvPoints[p->seams[i].uvB]);
  if (tool >= TOOL_UV_VTX_SEL && tool <= TOOL_UV_VTX_SCALE) {
    for (int i = 0; i < p->uvCount; i++)
      marker(pl, p->uvPoints[i]);
    // Selected points are drawn a second time over the plain markers, so their colour wins.
    std::vector<int> selected = uvSelectedPoints();
    setColor(viewColors.selectedPartColor);
    for (int i : selected)
      marker(pl, p->uvPoints[i]);
    // The flags are bits: 1 rotation, 2 move, 4 scale. A transform tool shows its own manipulator
    // whatever the selection; the selection tools show all three (7), but only with manipulators
    // switched on and at least two points selected.
    int flags = tool == TOOL_UV_VTX_MOVE ? 2 : tool == TOOL_UV_VTX_ROTATE ? 1 : tool == TOOL_UV_VTX_SCALE ? 4 : 0;
    if (!flags && viewOf(w)->showManipulators && selected.size() >= 2)
      flags = 7;
    if (flags)
      drawManipulators(w, flags);
  } else if (tool == TOOL_UV_FACE_SEL) {
    setColor(viewColors.selectedPartColor);
    for (listDef *n = modDoc.selection; n; n = n->next) {
      const selectionDef *s = (const selectionDef *)n->item;
      // The face's index in this mesh; -1 stands for a record without a face and fails the range
      // test below.
      int64_t i = s->face && mesh->faces ? s->face - mesh->faces : -1;
      if (i >= 0 && i < mesh->nbFaces)
        outline(pl, s->face);
    }
  } else if (tool == TOOL_UV_EDGE_SEL) {
    for (int i = 0; i < p->seamCount; i++)
      if (uvSeamValid(p, mesh, i))
        midMarker(pl, p->uvPoints[p->seams[i].uvA], p->uvPoints[p->seams[i].uvB]);
    setColor(viewColors.selectedPartColor);
    // In the edge tool these items are seam indices, and each is checked again because the seam it
    // names may no longer fit the mesh.
    for (int i : uvSelectionItems())
      if (uvSeamValid(p, mesh, i)) {
        const int *a = p->uvPoints[p->seams[i].uvA], *b = p->uvPoints[p->seams[i].uvB];
        midMarker(pl, a, b);
        line(pl, a, b);
      }
  }
}

int drawUvView(graphObjDef *w)
{
  viewDef *v = viewOf(w);
  if (!v)
    return 1;
  int L = w->left, T = w->top, W = std::max(w->width, 1), H = std::max(w->height, 1);
  setClipRect(L, T, L + W, T + H);
  setColor(viewColors.wireBackColor);
  drawFillRectangle(L, T, L + W, T + H);
  txtProjDef *p = modDoc.currentProjector;
  obj3dDef *mesh = uvMesh();
  if (!p || !mesh || !p->texture || !p->texture->raster) {
    title(w, "UV - No texture Selected");
    setClipRect(0, 0, 0, 0);
    return 1;
  }
  // The image is kept between drawings, so whatever changes the zoom must also call dropImage;
  // otherwise the old image would be shown under a layout drawn at the new zoom.
  if (!v->displayBitmap)
    makeImage(v, p);
  // Must follow makeImage, which can lower the zoom and supplies the image size the origin depends
  // on.
  uvPlaceDef pl = uvPlace(w);
  if (v->displayBitmap)
    putImage(v->displayBitmap, pl.ox, pl.oy);
  if (p->kind == TXTPROJ_UV) {
    drawLayout(w, pl, p, mesh);
  } else {
    setColor(viewColors.selectedColor);
    for (int i : projectorFaces(p, mesh))
      if (face3dTextureIndex(&mesh->faces[i]) >= 0)
        outline(pl, &mesh->faces[i]);
  }
  char text[64];
  uvViewTitle(v, text, sizeof text);
  title(w, text);
  drawViewConfigIcon(w);
  setClipRect(0, 0, 0, 0);
  return 1;
}

void uvViewTitle(const viewDef *v, char *out, size_t size)
{
  if (!v->orthographic)
    snprintf(out, size, "UV Projected");
  else if (v->zoom >= 1.0f)
    snprintf(out, size, "UV Projected - x %g", v->zoom);
  else
    snprintf(out, size, "UV Projected - %% %g", 1.0f / v->zoom);
}

void drawUvViewOverlay(graphObjDef *w) { drawUvView(w); }

// ---- navigation ----------------------------------------------------------------------------------

static struct {
  int on;            // 1 while an Alt drag pans
  int lastX, lastY;
} pan = {0, 0, 0};

void uvViewReset()
{
  pan = {0, 0, 0};
  uvToolsReset();
}

static void dropImage(viewDef *v)
{
  if (v->displayBitmap)
    freeImage(v->displayBitmap);
  // The null both prevents a second free and makes the next drawing build a new image.
  v->displayBitmap = 0;
}

static int shiftHeld() { return uvShiftHeld(); }

static void configure(graphObjDef *w)
{
  logPrint("draw: change config");
  viewOpenConfig(w);
}

// The navigation keys; 0 for a key they leave to the tools.
static int navigationKey(graphObjDef *w, int key)
{
  viewDef *v = viewOf(w);
  float *m = v->matrix.m;
  switch (key) {
    case '+':
      if (v->orthographic)
        v->zoom += shiftHeld() ? 1.0f : 0.25f;
      else
        m[11] -= shiftHeld() ? 10.0f : 1.0f;
      dropImage(v);
      break;
    case '-': {
      float step = shiftHeld() ? 1.0f : 0.25f;
      // A step is taken only when it leaves the zoom above zero: at 0.25 the plain key does
      // nothing, and at 1 the shifted key does nothing.
      if (!v->orthographic)
        m[11] += shiftHeld() ? 10.0f : 1.0f;
      else if (step < v->zoom)
        v->zoom -= step;
      dropImage(v);
      break;
    }
    case 'F': case 'f': {
      const txtProjDef *p = modDoc.currentProjector;
      const rasterDef *r = p && p->texture ? p->texture->raster : NULL;
      if (!r || r->width < 1 || r->height < 1)
        break;
      // Float quotients: a texture larger than the view gives a zoom below 1,
      // never 0.
      float z = std::min((float)std::max(w->width, 1) / (float)r->width,
                         (float)std::max(w->height, 1) / (float)r->height);
      // The smaller quotient lets both sides fit: an 800 x 400 texture in a 400 x 300 view gives
      // min(0.5, 0.75) = 0.5. The pan is left as it was.
      if (z > 0.0f)
        v->zoom = z;
      dropImage(v);
      break;
    }
    // The pan keys keep the cached image, since only its position changes.
    case 'W': case 'w': m[3] = m[7] = 0.0f; break;
    case ZVKEY_RIGHT: m[3] += 10.0f; break;
    case ZVKEY_LEFT: m[3] -= 10.0f; break;
    case ZVKEY_UP: m[7] += 10.0f; break;
    case ZVKEY_DOWN: m[7] -= 10.0f; break;
    case ZVKEY_HOME: v->showManipulators = !v->showManipulators; break;
    case 'D': case 'd':
      // The cached texture is no frame of the view it goes back to.
      dropImage(v);
      v->drawMode = key == 'D' ? VIEW_PHONG : VIEW_WIRE_ALL;
      break;
    // This key and Enter return at once, skipping the redraw that ends the other keys.
    case 'O': case 'o': configure(w); return 1;
    case ZVKEY_RETURN: textureProjOk(); return 1;
    default: return 0;
  }
  viewDraw(w);
  return 1;
}

int uvViewEvent(int event, int x, int y, int key, graphObjDef *w)
{
  viewDef *v = viewOf(w);
  if (!v)
    return 1;
  // A drag the views ended: the UV points it moved go back, its pan,
  // grabbed point or lasso is dropped.
  if (event == VIEW_EV_CANCEL) {
    // Comes before the reset, which clears the tool state the undoing of the drag relies on.
    uvToolsCancel();
    uvViewReset();
    return 1;
  }
  // Tested before the corner icon and the tools, so an Alt press pans wherever it lands in the
  // view.
  if (event == VIEW_EV_LEFT_DOWN && (keyPressed(ZVKEY_ALT) || keyPressed(ZVKEY_RALT))) {
    pan = {1, x, y};
    return 1;
  }
  // Until the button is released a pan swallows all other events, keys included, so no tool sees
  // half a drag.
  if (pan.on) {
    if (event == VIEW_EV_DRAG) {
      v->matrix.m[3] += (float)(x - pan.lastX);
      // Reversed against x because the pan counts upwards: dragging from y 100 to 90 adds 10, and
      // uvPlace then moves the image up by 10.
      v->matrix.m[7] += (float)(pan.lastY - y);
      pan.lastX = x, pan.lastY = y;
      viewDraw(w);
    } else if (event == VIEW_EV_LEFT_UP) {
      pan.on = 0;
    }
    return 1;
  }
  // Keys that navigation does not use fall through to uvViewTool at the end.
  if (event == VIEW_EV_KEY && navigationKey(w, key))
    return 1;
  // The icon's hit area is the 14 x 14 pixels at offsets 2 to 15 from the view's corner.
  if (event == VIEW_EV_LEFT_DOWN && x > w->left + 1 && x < w->left + 16 && y > w->top + 1 && y < w->top + 16) {
    configure(w);
    return 1;
  }
  if (event == VIEW_EV_RIGHT_UP) {
    // Outside the UV tools, or with no object being edited, the ordinary view popup opens instead.
    if (modDoc.projectorObject && modDoc.toolId >= TOOL_UV_FIRST && modDoc.toolId <= TOOL_UV_LAST)
      openUvPopup(w, x, y);
    else
      openViewPopup(w, x, y);
    return 1;
  }
  return uvViewTool(event, x, y, key, w);
}
