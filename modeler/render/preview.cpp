// The 3D preview widget.
#include "preview.h"

#include <string.h>

#include "draw.h"
#include "filesel.h"
#include "imgfile.h"
#include "light3d.h"
#include "lookalong.h"
#include "msgdlg.h"
#include "obj3d.h"
#include "render3d.h"
#include "wingraph.h"
#include "zvmem.h"

// The last pointer position of the left drag, -1 while no button is down.
static struct {
  int x, y;
} drag = {-1, -1};

// Setting both to -1 matters because previewEvent tests only x to learn whether a drag is running.
void previewReset()
{
  drag.x = drag.y = -1;
}

previewDef *previewNew(int width, int height)
{
  // The record has to start zeroed: previewClear and previewDraw read the lists, the background
  // raster and the image handle before anything may have set them.
  previewDef *p = (previewDef *)memCalloc(1, sizeof(previewDef));
  if (!p)
    return NULL;
  mat3dIdentity(&p->camera);
  p->raster = rasterNew(width, height, 0);
  if (!p->raster) {
    memFree(p);
    return NULL;
  }
  return p;
}

void previewFree(previewDef *p)
{
  if (!p)
    return;
  previewClear(p);
  memFree(p);
}

// The memset discards whatever w held, so set extra widget fields after this call. The raster
// keeps the size given to previewNew; width and height here change only the widget.
void previewWidget(graphObjDef *w, previewDef *p, int left, int top, int width, int height)
{
  memset(w, 0, sizeof *w);
  w->type = GO_FREE;
  w->left = left;
  w->top = top;
  w->width = width;
  w->height = height;
  w->app.userData = p;
  w->app.drawFn = previewDraw;
  w->app.eventFn = previewEvent;
}

static previewDef *previewOf(graphObjDef *w)
{
  return w ? (previewDef *)w->app.userData : NULL;
}

void previewSetCameraOf(previewDef *p, const vec3dDef *eye, const vec3dDef *direction)
{
  // eye and direction may be the record's own fields.
  const vec3dDef E = *eye, Z = *direction;
  // The reset key passes &p->eye and &p->direction, so from here on only the copies E and Z may be
  // read; the pointers may now lead to zeros.
  memset(&p->eye, 0, sizeof p->eye);
  memset(&p->direction, 0, sizeof p->direction);
  vec3dCopy(&p->eye, &E);
  vec3dCopy(&p->direction, &Z);
  // The views' camera rule: a preview of what a view shows is not rolled
  // against it.
  lookAlongMatrix(&p->camera, &E, &Z);
}

void previewSetCamera(graphObjDef *w, const vec3dDef *eye, const vec3dDef *direction)
{
  previewDef *p = previewOf(w);
  if (p)
    previewSetCameraOf(p, eye, direction);
}

void previewCenter(const previewDef *p, vec3dDef *out)
{
  vec3dDef sum = {0.0f, 0.0f, 0.0f};
  int n = 0;
  for (listDef *l = p->objects; l; l = l->next) {
    const obj3dDef *m = (const obj3dDef *)l->item;
    vec3dAdd(&sum, &sum, &m->boundCentres[0]);
    n++;
  }
  // With no mesh or just one, the sum already is the answer, so the division is needed from two
  // meshes on.
  if (n >= 2)
    vec3dDivInt(&sum, n);
  *out = sum;
}

// Fills the raster with the background, renders the meshes over it, then turns it into a platform
// image and paints that. After previewClear there is no raster, and the call does nothing but
// still returns 1.
int previewDraw(graphObjDef *w)
{
  previewDef *p = previewOf(w);
  if (!p || !p->raster)
    return 1;
  rasterDef *r = p->raster;
  // The background is copied as one block of pixels, which is right only when both sizes agree;
  // otherwise the plain colour is used.
  const rasterDef *back = p->backgroundRaster;
  if (back && back->width == r->width && back->height == r->height)
    memcpy(r->pixels, back->pixels, (size_t)r->width * r->height * sizeof(uint32_t));
  else
    rasterFill(r, p->background);

  if (!render3dScratch)
    render3dInit(NULL);
  // The renderer's camera, lights, objects, zoom and focal distance are all set anew for each
  // draw, so nothing left by another user of it shows here. If the raster is refused, the
  // background alone is still shown.
  if (render3dSetRaster(r)) {
    render3dSetCamera(&p->camera);
    render3dClearLights();
    // Declared outside the if because light may point to it until the draw call below has run.
    lightDef eyeLight;
    const lightDef *light = p->lights ? (const lightDef *)p->lights->item : NULL;
    if (!light) {
      // The inverse maps camera to world, so its last column is the eye's present place. p->eye
      // would not do: it keeps the starting position while turns and zooms change only the matrix.
      mat3dDef inv = p->camera;
      mat3dInvertRigid(&inv);
      lightInit(&eyeLight, inv.m[3], inv.m[7], inv.m[11]);
      light = &eyeLight;
    }
    render3dAddLight(light);
    render3dClearObjects();
    mat3dDef id;
    mat3dIdentity(&id);
    for (listDef *l = p->objects; l; l = l->next)
      render3dAddObject((obj3dDef *)l->item, &id);
    render3dSetZoom(1.0f);
    // The half width is a whole-number division: 320 and 321 both give 160 / 0.176, about 909.
    render3dSetFocal((float)(r->width / 2) / 0.176f);
    switch (p->drawType) {
      case PREVIEW_FLAT: render3dDrawFlatRaster(); break;
      case PREVIEW_EDGES: render3dDrawColorRaster(p->background, 0xFFFF00, 0); break;
      default: render3dDrawShadedRaster(); break;
    }
  }

  // The old image is released before its handle is overwritten. When no new one can be made the
  // handle becomes 0 and nothing is painted.
  if (p->image)
    freeImage(p->image);
  p->image = imageFromRasterQuick(r);
  if (p->image) {
    graphObjPaintBegin(w);
    putImage(p->image, w->left, w->top);
    graphObjPaintEnd(w);
  }
  return 1;
}

// camera = camera x (translate(c) x rotate(axis, degrees) x translate(-c)),
// the turn acting on world points first; then the view is drawn again.
static void turnCamera(graphObjDef *w, int row, int degrees)
{
  previewDef *p = previewOf(w);
  // Brings the angle into 0 to 359, so -5 becomes 355 and 363 becomes 3.
  degrees %= 360;
  if (degrees < 0)
    degrees += 360;
  // Row 0, 1 or 2 of the matrix is the camera's own x, y or z axis in world coordinates, so a turn
  // follows the present view and not the world axes.
  vec3dDef axis = {p->camera.m[4 * row], p->camera.m[4 * row + 1], p->camera.m[4 * row + 2]};
  vec3dDef c;
  previewCenter(p, &c);
  mat3dDef turn;
  mat3dFromAxisAngle(&axis, degrees, &turn);
  // The translation is c - R c, which leaves c where it is. With c = (10, 0, 0) and half a turn
  // about y, R c is (-10, 0, 0), the translation (20, 0, 0), and c maps back to 10.
  for (int r = 0; r < 3; r++)
    turn.m[4 * r + 3] = vec3dGet(&c, r) - (turn.m[4 * r] * c.x + turn.m[4 * r + 1] * c.y + turn.m[4 * r + 2] * c.z);
  mat3dDef camera;
  mat3dMul(&camera, &turn, &p->camera);
  // Each turn builds on the last one's result, so without this rounding errors would add up over a
  // long drag and skew the axes.
  mat3dOrthonormalize(&camera);
  p->camera = camera;
  graphObjDraw(w);
}

static int shiftHeld()
{
  return keyPressed(ZVKEY_SHIFT) || keyPressed(ZVKEY_RSHIFT);
}

// The render raster into an image file whose format follows the chosen name.
static void saveRaster(previewDef *p)
{
  const char *path = fileSelectDialog("*.jpg", 1);
  // An empty path ends the save without a message.
  if (!path[0])
    return;
  if (!rasterSave(p->raster, path))
    warningDialog("Zevora", "Unable to write the file", "OK", NULL, NULL);
}

int previewEvent(int kind, int x, int y, int key, graphObjDef *w)
{
  previewDef *p = previewOf(w);
  if (!p)
    return 1;
  switch (kind) {
    case ZVEV_RIGHT_UP: {
      // The buttons stand in the order of the PREVIEW_ values, so button 1 gives PREVIEW_TEXTURED
      // (0) and button 3 PREVIEW_EDGES (2). A result below 1 leaves the draw type alone.
      int b = warningDialog("Draw Type", "Choose the display type :", "Textured", "Flat shaded", "Edges");
      if (b >= 1) {
        p->drawType = b - 1;
        graphObjDraw(w);
      }
      break;
    }
    case ZVEV_LEFT_DOWN:
      drag.x = x;
      drag.y = y;
      break;
    case ZVEV_LEFT_UP:
      drag.x = drag.y = -1;
      break;
    case ZVEV_DRAG:
      if (drag.x < 0)
        break;
      // One degree per pixel, kept positive: from y 100 to 103 gives -3 + 360 = 357, from 100 to
      // 97 gives 3. A slanted move makes two turns, the second about the axis the first has
      // already moved.
      if (y != drag.y)
        turnCamera(w, 0, drag.y - y + (y >= drag.y ? 360 : 0));
      if (x != drag.x)
        turnCamera(w, 1, drag.x - x + (x >= drag.x ? 360 : 0));
      // The next event is measured from here, so the turns are increments and not totals since the
      // button went down.
      drag.x = x;
      drag.y = y;
      break;
    case ZVEV_KEY:
      switch (key) {
        case ZVKEY_LEFT: turnCamera(w, 1, 5); break;
        case ZVKEY_RIGHT: turnCamera(w, 1, 355); break;
        case ZVKEY_UP: turnCamera(w, 0, 5); break;
        case ZVKEY_DOWN: turnCamera(w, 0, 355); break;
        case ZVKEY_PAGE_UP: turnCamera(w, 2, 5); break;
        case ZVKEY_PAGE_DOWN: turnCamera(w, 2, 355); break;
        case '+':
        case '-': {
          float step = shiftHeld() ? 10.0f : 1.0f;
          // Element 11 is the offset along the camera's z axis, the viewing direction; lowering it
          // brings the meshes nearer.
          p->camera.m[11] += key == '+' ? -step : step;
          graphObjDraw(w);
          break;
        }
        case 'c':
        case 'C':
          previewSetCameraOf(p, &p->eye, &p->direction);
          graphObjDraw(w);
          break;
        case 's':
        case 'S': saveRaster(p); break;
        default: break;
      }
      break;
    default: break;
  }
  return 1;
}

// The record stays usable but has no raster, so previewDraw shows nothing until one is set.
// Pointers and handle are cleared after freeing so that a following previewFree does not free them
// twice.
previewDef *previewClear(previewDef *p)
{
  if (!p)
    return p;
  listFree(&p->objects);
  listFree(&p->lights);
  rasterFree(p->backgroundRaster);
  p->backgroundRaster = NULL;
  rasterFree(p->raster);
  p->raster = NULL;
  if (p->image)
    freeImage(p->image);
  p->image = 0;
  return p;
}
