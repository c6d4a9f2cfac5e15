// The voxel view (see voxel.h).
#include "voxel.h"

#include <math.h>
#include <string.h>

#include "canvas.h"
#include "dialog.h"
#include "draw.h"
#include "heightfield.h"
#include "raster.h"
#include "stddlg.h"
#include "wingraph.h"
#include "zvmem.h"

voxelWidgetsDef voxelWidgets;

namespace {

const int kFraction = 12;
const int kStepK = 819;  // 0.2 in 1/4096

int cosTable[VOXEL_TURN], sinTable[VOXEL_TURN];
bool tablesReady;

void tablesInit()
{
  if (tablesReady)
    return;
  for (int i = 0; i < VOXEL_TURN; i++) {
    cosTable[i] = (int)trunc(cos(i * 6.2831853 / VOXEL_TURN) * 4096);
    sinTable[i] = (int)trunc(sin(i * 6.2831853 / VOXEL_TURN) * 4096);
  }
  tablesReady = true;
}

int tableIndex(int i) { return i < 0 ? i + VOXEL_TURN : i >= VOXEL_TURN ? i - VOXEL_TURN : i; }

// The low 8 bits of the height truncated toward zero; what is not a finite
// number counts as 0.
uint8_t heightByte(float h)
{
  double t = fmod(trunc((double)h), 256.0);
  if (!(t == t))
    return 0;
  if (t < 0)
    t += 256.0;
  return (uint8_t)(int)t;
}

int wrap(int v, int n)
{
  v %= n;
  return v < 0 ? v + n : v;
}

// v taken into 0 .. span - 1 by whole spans; a position already inside, the
// usual case along a ray, costs two comparisons.
int64_t wrapFixed(int64_t v, int64_t span)
{
  if (v >= span || v < 0) {
    v %= span;
    if (v < 0)
      v += span;
  }
  return v;
}

dialogDef voxelDlg;
bool widgetsBuilt;
voxelDef *current;

int viewDraw(graphObjDef *w)
{
  graphObjPaintBegin(w);
  voxelDef *v = current;
  if (v && v->screen && v->heights && v->colours) {
    voxelRender(v->x, v->y, v->altitude, v->horizon, v->angle, v->screen, v->heights, v->colours);
    int image = imageFromCanvas(v->screen);
    putImage(image, w->left, w->top);
    freeImage(image);
  } else {
    setColor(GO_BLACK);
    drawFillRectangle(w->left, w->top, w->left + VOXEL_WIDTH - 1, w->top + VOXEL_HEIGHT - 1);
  }
  graphObjPaintEnd(w);
  return 1;
}

int viewEvent(int kind, int, int, int key, graphObjDef *w)
{
  if (kind != ZVEV_KEY || !current)
    return 1;
  voxelKey(current, key);
  graphObjDraw(w);
  return 1;
}

int closePressed(graphObjDef *)
{
  dialogClose(voxelDlg.windowKey);
  return 0;
}

void buildWindow()
{
  if (widgetsBuilt)
    return;
  memset(&voxelDlg, 0, sizeof voxelDlg);
  stdDialogWidget(&voxelWidgets.view, GO_FREE, 10, 10, VOXEL_WIDTH, VOXEL_HEIGHT);
  voxelWidgets.view.app.drawFn = viewDraw;
  voxelWidgets.view.app.eventFn = viewEvent;
  stdDialogButton(&voxelWidgets.close, "Close", closePressed, 20, 260, 70, 20);
  dialogAddObj(&voxelDlg, &voxelWidgets.view);
  dialogAddObj(&voxelDlg, &voxelWidgets.close);
  widgetsBuilt = true;
}

}  // namespace

int voxelCos(int i)
{
  tablesInit();
  return cosTable[tableIndex(i)];
}

int voxelSin(int i)
{
  tablesInit();
  return sinTable[tableIndex(i)];
}

voxelDef *voxelNew(const heightFieldDef *field)
{
  tablesInit();
  if (!field || field->width < 1 || field->height < 1 || !field->heights || !field->colorRaster ||
      field->colorRaster->width != field->width || field->colorRaster->height != field->height)
    return NULL;
  voxelDef *v = (voxelDef *)memCalloc(1, sizeof *v);
  if (!v)
    return NULL;
  v->screen = canvasNew(VOXEL_WIDTH, VOXEL_HEIGHT);
  v->colours = canvasFromRaster(field->colorRaster);
  v->heights = canvasNew(field->width, field->height);
  if (!v->screen || !v->colours || !v->heights) {
    voxelFree(v);
    return NULL;
  }
  for (int i = 0; i < v->heights->size; i++)
    v->heights->pixels[i] = heightByte(field->heights[i]);
  v->x = field->width / 2;
  v->y = field->height / 2;
  v->altitude = 700;
  v->horizon = 80;
  v->angle = 480;
  return v;
}

void voxelFree(voxelDef *v)
{
  if (!v)
    return;
  canvasFree(v->screen);
  canvasFree(v->colours);
  canvasFree(v->heights);
  memFree(v);
}

// Integer steps in 12-bit fixed point.  The sums are 64-bit: altitude and
// horizon grow with every key press and must not overflow the ray's height.
void voxelRender(int x, int y, int altitude, int horizon, int angle, canvasDef *screen, const canvasDef *heights,
                 const canvasDef *colours)
{
  if (!screen || !heights || !colours || screen->width < VOXEL_WIDTH || screen->height < VOXEL_HEIGHT ||
      colours->width != heights->width || colours->height != heights->height)
    return;
  tablesInit();
  const int mapW = heights->width, mapH = heights->height;
  const int64_t spanX = (int64_t)mapW << kFraction, spanY = (int64_t)mapH << kFraction;
  // Multiplied, not shifted: a viewer flown below the ground has a negative
  // altitude, and shifting a negative value is undefined.
  const int64_t one = (int64_t)1 << kFraction;
  const int64_t px0 = (int64_t)x * one, py0 = (int64_t)y * one, pz0 = (int64_t)altitude * one;
  int a = wrap(angle, VOXEL_TURN) + 160;
  for (int c = 0; c < VOXEL_WIDTH - 1; c++, a--) {
    const int64_t dx = 2 * (int64_t)voxelCos(a), dy = 2 * (int64_t)voxelSin(a);
    // The ray's position is kept inside the map in fixed point, so its cell
    // is the shifted value (the same cell as wrapping the shifted value).
    int64_t px = wrapFixed(px0, spanX), py = wrapFixed(py0, spanY), pz = pz0;
    int64_t slope = (int64_t)(horizon - VOXEL_HEIGHT) * kStepK, rise = 0;
    int row = VOXEL_HEIGHT - 1, drawn = 0;
    for (int step = 0; step < VOXEL_STEPS && drawn < VOXEL_HEIGHT; step++) {
      int column = (int)(px >> kFraction), line = (int)(py >> kFraction);
      int64_t h = (int64_t)heights->rows[line][column] << 15;
      if (h > pz) {
        uint8_t colour = colours->rows[line][column];
        do {
          screen->rows[row][c] = colour;
          slope += kStepK;
          pz += rise;
          row--;
          drawn++;
        } while (drawn < VOXEL_HEIGHT && pz <= h);
      }
      px = wrapFixed(px + dx, spanX);
      py = wrapFixed(py + dy, spanY);
      pz += slope;
      rise += kStepK;
    }
  }
}

void voxelKey(voxelDef *v, int key)
{
  if (!v || !v->screen || !v->heights)
    return;
  memset(v->screen->pixels, 0, (size_t)v->screen->size);
  switch (key) {
  case ZVKEY_LEFT: v->angle += 26; break;
  case ZVKEY_RIGHT: v->angle -= 26; break;
  case 'a': v->altitude += 8; break;
  case 'z': v->altitude -= 8; break;
  case ZVKEY_PAGE_UP: v->horizon += 2; break;
  case ZVKEY_PAGE_DOWN: v->horizon -= 2; break;
  case ZVKEY_UP:
  case ZVKEY_DOWN: {
    int sign = key == ZVKEY_UP ? 1 : -1;
    v->x += sign * ((voxelCos(v->angle) * 8) >> kFraction);
    v->y += sign * ((voxelSin(v->angle) * 8) >> kFraction);
    break;
  }
  default: break;
  }
  // Turning forever stays within the tables; walking off an edge comes
  // back over the opposite one.
  v->angle = wrap(v->angle, VOXEL_TURN);
  v->x = wrap(v->x, v->heights->width);
  v->y = wrap(v->y, v->heights->height);
}

void voxelView(const heightFieldDef *field)
{
  if (current || voxelDlg.isOpen)
    return;
  voxelDef *v = voxelNew(field);
  if (!v)
    return;
  buildWindow();
  current = v;
  if (dialogOpen(&voxelDlg, 4, 4, "Voxel", 340, 290))
    stdDialogModalLoop(&voxelDlg);
  current = NULL;
  voxelFree(v);
}

voxelDef *voxelCurrent() { return current; }

void voxelReset()
{
  stdDialogForget(&voxelDlg);
  memset(&voxelWidgets, 0, sizeof voxelWidgets);
  widgetsBuilt = false;
  voxelFree(current);
  current = NULL;
}
