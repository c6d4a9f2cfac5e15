// Drawing of a view widget: the scene in the view's draw mode, the tool
// overlays, the light, camera and object markers, the axis gizmo, the title
// and the two corner icons.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "draw.h"
#include "modobj.h"
#include "raster.h"
#include "render3d.h"
#include "tables.h"
#include "view.h"
#include "wingraph.h"
#include "zvmem.h"

// ORDER VIEWCOLORS
const viewColorsDef viewDefaultColors = {5, 2, 210, 84, 30, 12, 210, 215, 210, 215, 180, 5, 35, 185, 0, 0, 172};
// The working palette, which the drawing code reads. viewReset copies viewDefaultColors over it
// again, so changes made here last until then.
viewColorsDef viewColors = viewDefaultColors;
viewHooksDef viewHooks;
// One slot per OVERLAY_ id. A NULL slot simply draws nothing, so a tool can be left without an
// overlay; viewReset empties them all.
void (*viewOverlays[OVERLAY_COUNT])(graphObjDef *view);

// One mesh shared by all views. viewDraw builds it on first use and turns it to the rotation of
// the view being drawn, so drawWire and axisGizmo must read it within that same draw.
static obj3dDef *axesMesh;
static lightDef overlayLight;

// An id out of range is ignored, and passing NULL takes an overlay away.
void viewSetOverlay(int which, void (*fn)(graphObjDef *))
{
  if (which >= 0 && which < OVERLAY_COUNT)
    viewOverlays[which] = fn;
}

viewOverlayFn viewOverlayOf(int which) { return which >= 0 && which < OVERLAY_COUNT ? viewOverlays[which] : NULL; }

static void overlay(int which, graphObjDef *w)
{
  if (viewOverlays[which])
    viewOverlays[which](w);
}

static int inRange(int id, int lo, int hi) { return id >= lo && id <= hi; }

static int uvCondition(modDocDef *doc) { return doc->currentProjector && inRange(doc->toolId, TOOL_PROJECTOR, TOOL_UV_LAST); }

// The light record of the overlay projections: the document camera's direction.
lightDef *viewLight(modDocDef *doc)
{
  // There is a single static record, refilled on each call. Callers get a pointer to it and must
  // not free it, and a later call overwrites what an earlier one returned.
  memset(&overlayLight, 0, sizeof overlayLight);
  overlayLight.pos.x = doc->viewCamera.direction.x;
  overlayLight.pos.y = doc->viewCamera.direction.y;
  overlayLight.pos.z = doc->viewCamera.direction.z;
  overlayLight.intensity = 1.0f;
  overlayLight.red = overlayLight.green = overlayLight.blue = 255;
  return &overlayLight;
}

// Vertex 0 is the origin and vertices 1 to 3 are the unit ends of x, y and z. Face i and edge i
// both run from vertex 0 to vertex i + 1. On failure of one of the main arrays the mesh is
// released and NULL returned, and the callers then do without axes.
obj3dDef *axesMeshNew()
{
  obj3dDef *m = obj3dNew();
  if (!m)
    return NULL;
  m->nbVertices = 4;
  m->vertices = (vertex3dDef *)memCalloc(4, sizeof(vertex3dDef));
  m->nbFaces = 3;
  m->faces = face3dArrayNew(3);
  m->nbEdges = 3;
  m->edges = (segmentDef *)memCalloc(3, sizeof(segmentDef));
  if (!m->vertices || !m->faces || !m->edges) {
    obj3dFree(m);
    return NULL;
  }
  // The array comes zeroed, so setting one coordinate each is enough: (1,0,0), (0,1,0) and
  // (0,0,1).
  m->vertices[1].x = m->vertices[2].y = m->vertices[3].z = 1.0f;
  for (int i = 0; i < 3; i++) {
    face3dDef &f = m->faces[i];
    f.nbPoints = 2;
    f.vertexIndexes = (int *)memAlloc(2 * sizeof(int));
    // A face without its index array stays in the mesh with no points, so that nobody follows the
    // NULL pointer. Its edge is skipped too and keeps the zeroes of memCalloc.
    if (!f.vertexIndexes) {
      f.nbPoints = 0;
      continue;
    }
    f.vertexIndexes[0] = 0;
    f.vertexIndexes[1] = i + 1;
    f.red = 255;
    f.green = f.blue = 0;
    f.colorIndex = 180;
    f.drawFunc = draw3dFaceEdge;
    segmentDef &e = m->edges[i];
    e.vertex0 = 0;
    e.vertex1 = i + 1;
    e.face0 = e.face1 = i;
  }
  return m;
}

// The axes mesh belongs to no single view, yet it goes with whichever view is freed. Clearing the
// pointer is what makes the next viewDraw build it anew.
void viewFree(viewDef *v)
{
  obj3dFree(axesMesh);
  axesMesh = NULL;
  viewRecordFree(v);
}

const char *viewModeTitle(int mode)
{
  static const char *titles[] = {"Wire All", "Wire Visible", "Solid", "Flat", "Phong", "Cartoon", "Silhouette"};
  return mode >= 0 && mode < 7 ? titles[mode] : "";
}

// ---- corner icons ----------------------------------------------------------------------------

enum { ICON_SIZE = 15 };

// A raised grey button carrying a red disc with a white mark (configuration)
// or a blue ring of two arrows (view toolbox).
static rasterDef *cornerIcon(int which)
{
  rasterDef *r = rasterNew(ICON_SIZE, ICON_SIZE, 0xCCCCCC);
  if (!r)
    return NULL;
  uint32_t *p = r->pixels;
  const int n = ICON_SIZE;
  // Corners are written twice, and the last pass decides. At i = 14 the top right and bottom left
  // pixels turn light over the black put there at i = 0, while the bottom right ends black.
  for (int i = 0; i < n; i++) {
    p[i] = i & 1 ? 0xFFFFCC : 0xFFFFFF;           // top
    p[i * n] = i & 1 ? 0xFFFFCC : 0xFFFFFF;       // left
    p[(n - 1) * n + i] = 0x000000;                // bottom
    p[i * n + n - 1] = 0x000000;                  // right
  }
  for (int y = 2; y < n - 2; y++)
    for (int x = 2; x < n - 2; x++) {
      // Distances are doubled to stay in whole numbers around the centre pixel 7. The limit 100 is
      // thus a radius of 5 pixels: x = 2, y = 7 gives dx = -10, dy = 0 and d2 = 100, just inside.
      // The ring starts at 40, a radius of about 3.2.
      int dx = 2 * x - (n - 1), dy = 2 * y - (n - 1);
      int d2 = dx * dx + dy * dy;
      if (which == 0) {
        if (d2 <= 100)
          p[y * n + x] = 0xFF0000;
        if ((x == 7 && y >= 4 && y <= 8) || (x == 7 && y == 10))
          p[y * n + x] = 0xFFFFFF;
      } else if (d2 >= 40 && d2 <= 100 && !(x >= 7 && x <= 8 && (y <= 4 || y >= 10))) {
        p[y * n + x] = 0x0000FF;
      }
    }
  if (which == 1) {  // arrow heads at the two gaps
    p[3 * n + 9] = p[4 * n + 10] = p[2 * n + 10] = 0x0000FF;
    p[11 * n + 5] = p[10 * n + 4] = p[12 * n + 4] = 0x0000FF;
  }
  return r;
}

static void putRaster(rasterDef *r, int x, int y, int quick)
{
  if (!r)
    return;
  // The image lives just for this call. The raster stays the caller's to free, and an image id of
  // 0 means that the conversion failed and nothing is drawn.
  int id = quick ? imageFromRasterQuick(r) : imageFromRaster(r);
  if (id) {
    putImage(id, x, y);
    freeImage(id);
  }
}

void drawViewConfigIcon(graphObjDef *w)
{
  rasterDef *icon = cornerIcon(0);
  putRaster(icon, w->left + 1, w->top + 1, 0);
  rasterFree(icon);
}

void drawViewTitle(graphObjDef *w)
{
  viewDef *v = viewOf(w);
  setColor(w->focus ? viewColors.axes3dColor : viewColors.unselectedAxes3dColor);
  char text[128];
  // n is the length written, used below as the offset to append at. The longest mode title has 12
  // characters, so the offset stays well inside the buffer.
  int n = snprintf(text, sizeof text, "%s", viewModeTitle(v->drawMode));
  if (v->orthographic) {
    // Zoom is shown as a factor from 1 up and as a divisor below it: 2 gives "x 2" and 0.5 gives
    // "% 2".
    if (v->zoom >= 1.0f)
      snprintf(text + n, sizeof text - n, " - || - x %g", v->zoom);
    else
      snprintf(text + n, sizeof text - n, " - || - %% %g", 1.0f / v->zoom);
  } else {
    snprintf(text + n, sizeof text - n, " - /\\ - fov %d", v->fov);
  }
  setFont(1, 1, 0);
  int tw, th;
  stringExtent(text, &tw, &th);
  drawString(text, w->left + w->width - (tw + 18), w->top + th + 1);
  setFont(0, 0, 0);
  for (int i = 0; i < 2; i++) {
    rasterDef *icon = cornerIcon(i);
    // The icons sit 16 pixels apart, at top + 1 and top + 17. viewDispatch tests clicks against
    // the same places with its own numbers, so a change of size or position must be made there as
    // well.
    putRaster(icon, w->left + 1, w->top + 1 + i * (ICON_SIZE + 1), 0);
    rasterFree(icon);
  }
}

// ---- grid -------------------------------------------------------------------------------------

static void gridLine(graphObjDef *w, float x0, float y0, float z0, float x1, float y1, float z1)
{
  vec3dDef a = {x0, y0, z0}, b = {x1, y1, z1};
  int ax, ay, bx, by;
  viewPixelOf(w, &a, &ax, &ay);
  viewPixelOf(w, &b, &bx, &by);
  drawLine(ax, ay, bx, by);
}

// Draws one of two grids. With show3dGrid it is a set of projected lines in the plane z = 0;
// otherwise it is a flat pixel grid across the whole view, lined up with the projected scene
// origin.
void drawViewGrid(graphObjDef *w)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  int L = w->left, T = w->top, W = w->width, H = w->height;
  int cx = L + W / 2, cy = T + H / 2;
  point3dDef o = {};
  // Fills o.eye, from which the flat grid takes its phase.
  viewProjectPoint(w, &o, viewDrawFocal(w));
  setColor(viewColors.gridColor);
  if (doc->show3dGrid) {
    float step = doc->grid3dStep;
    if (step <= 0.0f)
      return;
    float lines = doc->grid3dSize / step;
    // n is the number of lines on each side of the middle one. A size of 100 with a step of 10
    // gives lines = 10, n = 5 and t = 50, so 11 lines run from -50 to 50. The test comes before
    // the cast, so a huge quotient is not converted to int.
    int n = lines < 2000.0f ? (int)lines / 2 : 1000;  // at most 2001 lines a side
    float t = (float)n * step;
    for (int pass = 0; pass < 2; pass++) {
      float val = -t;
      for (int i = 0; i <= 2 * n; i++, val += step) {
        // Line n is the one through the origin, so it is an axis: y in the first pass, x in the
        // second. The colours match those of axisGizmo, as does the z line after the loops.
        setColor(i == n ? (pass ? 180 : 30) : viewColors.gridColor);
        if (pass == 0)
          gridLine(w, val, t, 0, val, -t, 0);
        else
          gridLine(w, t, val, 0, -t, val, 0);
      }
    }
    setColor(5);
    gridLine(w, 0, 0, t, 0, 0, -t);
    return;
  }
  // The base step is the smallest positive gridStep of the three, and 10 when none is smaller.
  float start = 10.0f, s = start;
  for (int i = 0; i < 3; i++)
    if (doc->gridStep[i] > 0.0f && doc->gridStep[i] < s)
      s = doc->gridStep[i];
  start = s;
  // Written as a negation so that a NaN zoom is turned away along with zero and negative ones. The
  // division by zoom below relies on it.
  if (!(v->zoom > 0.0f))
    return;
  // The spacing grows by whole steps to ten pixels at least.  A step too
  // small for that walk (the sum stops growing in float, or would take
  // millions of additions) takes the multiple of the step at once.
  for (int n = 0; viewTrunc(s * v->zoom) < 10; n++) {
    // With a step of 4 and a zoom of 1 the walk goes 4, 8, 12 and stops at 12. The direct formula
    // agrees: ceil(10 / 4) * 4 = 12.
    float next = s + start;
    if (next == s || n >= (1 << 20)) {
      s = (float)(ceil(10.0 / ((double)start * v->zoom)) * start);
      break;
    }
    s = next;
  }
  // Bounded walks: a far origin (or a step lost in its float precision) never
  // keeps the drawing going.
  const int limit = 100000;
  float gx = o.eye.x;
  // Steps left from the origin until a line falls outside the view, then goes back one step, so
  // that drawing starts at the first line inside and proceeds to the right edge.
  for (int n = 0; n < limit && cx + viewTrunc(gx * v->zoom) >= L; n++)
    gx -= s;
  gx += s;
  for (int px, n = 0; n < limit && (px = cx + viewTrunc(gx * v->zoom)) < L + W; n++, gx += s)
    drawLine(px, T, px, T + H);
  float gy = o.eye.y;
  // Eye y points up while pixel y points down, so here gy grows to reach the top edge and shrinks
  // while drawing towards the bottom.
  for (int n = 0; n < limit && cy - viewTrunc(gy * v->zoom) >= T; n++)
    gy += s;
  gy -= s;
  for (int py, n = 0; n < limit && (py = cy - viewTrunc(gy * v->zoom)) < T + H; n++, gy -= s)
    drawLine(L, py, L + W, py);
}

// ---- markers ------------------------------------------------------------------------------------

static void arrowHead(int px, int py, int qx, int qy)
{
  // A line of no length has no direction and gets no head. From (0,0) to (8,0) the halves are 4
  // and 0, and the two strokes run from the tip to (4,2) and (4,-2), so the head grows with the
  // line.
  int dx = qx - px, dy = qy - py;
  if (!dx && !dy)
    return;
  dx >>= 1;
  dy >>= 1;
  drawLine(qx, qy, qx - dx - (dy >> 1), qy - dy + (dx >> 1));
  drawLine(qx, qy, qx - dx + (dy >> 1), qy - dy - (dx >> 1));
}

// Squares at both ends of the line to an aim point.
static void aimLine(int px, int py, int qx, int qy)
{
  drawSquareMarker(px, py, 2);
  drawLine(px, py, qx, qy);
  drawSquareMarker(qx, qy, 2);
}

// The arrow from p (at pixel px, py) 20 units along the direction d.
static void directionArrow(graphObjDef *w, int px, int py, const vec3dDef &p, const vec3dDef &d)
{
  // vec3dScaleInt works in place, and d is part of a light or camera of the scene, so a copy is
  // scaled.
  vec3dDef t = d;
  vec3dScaleInt(&t, 20);
  vec3dDef tip;
  vec3dAdd(&tip, &p, &t);
  int qx, qy;
  viewPixelOf(w, &tip, &qx, &qy);
  drawLine(px, py, qx, qy);
  arrowHead(px, py, qx, qy);
}

static void lightMarkers(graphObjDef *w)
{
  modDocDef *doc = viewOf(w)->doc;
  selectionDef *s = selectionFirst(doc);
  for (listDef *l = doc->lights; l; l = l->next) {
    sceneLightDef *light = (sceneLightDef *)l->item;
    // The comparison is with the first selection record, and counts just while lights are the
    // selected kind. A selected spot shows its line to the aim point; other spots get a short
    // arrow along spotDir.
    int selected = doc->selKind == SEL_LIGHTS && s && s->light == light;
    setColor(selected ? viewColors.lightColor : viewColors.unselectedLightColor);
    int px, py, qx, qy;
    viewPixelOf(w, &light->pos, &px, &py);
    drawStarMarker(px, py, 4);
    if (!light->spot)
      continue;
    if (selected) {
      viewPixelOf(w, &light->aim, &qx, &qy);
      aimLine(px, py, qx, qy);
    } else
      directionArrow(w, px, py, light->pos, light->spotDir);
  }
}

static void cameraMarkers(graphObjDef *w)
{
  modDocDef *doc = viewOf(w)->doc;
  selectionDef *s = selectionFirst(doc);
  setColor(viewColors.unselectedCameraColor);
  for (listDef *l = doc->cameras; l; l = l->next) {
    cameraDef *cam = (cameraDef *)l->item;
    int px, py, qx, qy;
    viewPixelOf(w, &cam->position, &px, &py);
    // Unless cameras are the selected kind, each one shows just its position and viewing
    // direction. Otherwise the line to the aim point replaces that arrow, and the arrow drawn
    // shows the up vector instead.
    if (doc->selKind != SEL_CAMERAS) {
      drawSquareMarker(px, py, 2);
      directionArrow(w, px, py, cam->position, cam->direction);
      continue;
    }
    setColor(s && s->camera == cam ? viewColors.cameraColor : viewColors.unselectedCameraColor);
    viewPixelOf(w, &cam->aim, &qx, &qy);
    aimLine(px, py, qx, qy);
    directionArrow(w, px, py, cam->position, cam->up);
  }
}

static void objectMarkers(graphObjDef *w)
{
  modDocDef *doc = viewOf(w)->doc;
  // Blob and patch tools draw their own overlays later in viewDraw, without these squares.
  if (inRange(doc->toolId, TOOL_BLOB_SELECT, TOOL_BLOB_DUP) || inRange(doc->toolId, TOOL_PATCH_FIRST, TOOL_PATCH_LAST))
    return;
  int x, y;
  setColor(viewColors.unselectedBoxColor);
  for (listDef *l = doc->objects; l; l = l->next) {
    viewPixelOf(w, &((modObjDef *)l->item)->center, &x, &y);
    drawSquareMarker(x, y, 2);
  }
  selectionDef *s = selectionFirst(doc);
  if (!s)
    return;
  setColor(viewColors.selectedBoxColor);
  // While the pivot is being edited its marker takes the place of the selection's centre and box
  // markers.
  if (doc->toolId == TOOL_OBJ_PIVOT) {
    if (s->object) {
      viewPixelOf(w, &s->object->pivot, &x, &y);
      drawSquareMarker(x, y, 2);
    }
    return;
  }
  vec3dDef c;
  selectionCenter(&c);
  point3dDef b;
  selectionBox(&b, &c);
  viewPixelOf(w, &c, &x, &y);
  drawSquareMarker(x, y, 2);
  viewPixelOf(w, &b, &x, &y);
  drawSquareMarker(x, y, 2);
}

// A small square of the marker colour written into the render raster where
// it is nearer than the scene.
static void rasterMarker(graphObjDef *w, const vec3dDef &p, uint32_t rgb)
{
  viewDef *v = viewOf(w);
  rasterDef *r = v->renderRaster;
  point3dDef q = {};
  q.x = p.x;
  q.y = p.y;
  q.z = p.z;
  viewProjectPoint(w, &q, viewDrawFocal(w));
  // In perspective a point at eye depth 1 or less is too near or behind the eye and gets no
  // marker. The orthographic view has no such limit.
  if (!v->orthographic && q.eye.z <= 1.0f)
    return;
  int x = r->width / 2 + viewTrunc(q.eye.x * v->zoom), y = r->height / 2 - viewTrunc(q.eye.y * v->zoom);
  // Slightly toward the eye, so that a marker on a surface wins the test.  A
  // vertex typed out to the float range lies past the depth buffer's: kept
  // at its ends (no depth at all is drawn nowhere).
  float z = (q.eye.z - 0.1f) * 4096.0f;
  if (z != z)
    return;
  // Depth is fixed point with 4096 steps per unit: an eye depth of 10 gives (10 - 0.1) * 4096 =
  // 40550.4, stored as 40550. The bound 2147483520 is the largest float below 2^31, so the cast is
  // reached by values that fit.
  int32_t depth = z >= 2147483520.0f ? INT32_MAX : z <= -2147483520.0f ? INT32_MIN : (int32_t)z;
  for (int yy = y - 2; yy < y + 2; yy++)
    for (int xx = x - 2; xx < x + 2; xx++) {
      // The pixels go straight into memory, where the clip rectangle has no effect, so a marker
      // straddling the border is cut here pixel by pixel.
      if (xx < 0 || yy < 0 || xx >= r->width || yy >= r->height)
        continue;
      int32_t &d = render3dDepth[(size_t)yy * r->width + xx];
      if (depth < d) {
        // The marker also takes over the depth, so that a farther marker drawn later does not
        // cover it.
        d = depth;
        r->pixels[(size_t)yy * r->width + xx] = rgb;
      }
    }
}

static int hasDisplayMesh(const modObjDef *o)
{
  int t = o->def.type;
  return (t == CSG3D_SDS || t == CSG3D_SYMMETRICAL || t == CSG3D_SYMMETRICAL_SDS) && o->displayMesh;
}

// Must run after the scene is rendered, while render3dDepth still holds its depths, and before the
// raster is put on the screen.
static void shadedMarkers(graphObjDef *w)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  selectionDef *s = selectionFirst(doc);
  // The depth buffer is indexed with the raster's width and height, so one that is absent or
  // smaller would be read past its end.
  if (!render3dDepth || render3dDepthCount < v->renderRaster->width * v->renderRaster->height)
    return;
  uint32_t part = colorIndexToRgb(viewColors.selectedPartColor), plain = colorIndexToRgb(viewColors.selectedColor);
  if (s && s->object && doc->selKind == SEL_VERTICES) {
    obj3dDef *m = &s->object->mesh;
    for (int i = 0; i < m->nbVertices; i++)
      rasterMarker(w, m->vertices[i], m->vertices[i].extra.bytes[2] ? part : plain);
  } else if (s && s->object && doc->selKind == SEL_EDGES) {
    obj3dDef *m = &s->object->mesh;
    for (int i = 0; i < m->nbEdges; i++) {
      const segmentDef &e = m->edges[i];
      vec3dDef mid;
      // An edge is marked at its midpoint, half the sum of its two ends.
      vec3dAdd(&mid, &m->vertices[e.vertex0], &m->vertices[e.vertex1]);
      vec3dScale(&mid, 0.5f);
      rasterMarker(w, mid, e.attr[3] ? part : plain);
    }
  }
  // The control mesh over the derived surface of subdivided and mirrored
  // objects.
  for (listDef *l = doc->objects; l; l = l->next) {
    modObjDef *o = (modObjDef *)l->item;
    if (!o->visible || !hasDisplayMesh(o))
      continue;
    obj3dDef *m = &o->mesh;
    // For these objects the renderer was given the displayMesh, so the control mesh has to be
    // brought to this view here before its faces can be tested and its edges drawn.
    obj3dToEye(m, &v->matrix);
    if (v->orthographic)
      obj3dProjectOrtho(m, viewLight(doc));
    else
      obj3dProjectPerspective(m, viewLight(doc));
    // An edge is left out when the faces on both sides are hidden. One visible face keeps it, so
    // the outline stays complete.
    for (int i = 0; i < m->nbEdges; i++)
      if (!(face3dHidden(&m->faces[m->edges[i].face0]) && face3dHidden(&m->faces[m->edges[i].face1])))
        draw3dEdgeRaster(&m->edges[i], m, part);
  }
}

// ---- the view ----------------------------------------------------------------------------------


static void ensureRenderer()
{
  if (!render3dScratch)
    render3dInit(NULL);
}

// Silhouettes are black, but on a dark background (the default is black)
// they are white, so that they show.
static uint32_t silhouetteFill(uint32_t back)
{
  // The weights add up to 1000, so luma runs from 0 to 255. A grey of 0x7F7F7F gives 127 and a
  // white silhouette; 0x808080 gives 128 and a black one.
  int luma = (int)(((back >> 16) & 255) * 299 + ((back >> 8) & 255) * 587 + (back & 255) * 114) / 1000;
  return luma < 128 ? 0xFFFFFF : 0;
}

// Renders into the view's own raster, adds the markers there, then copies it to the screen. The
// raster is kept between draws, and saveView copies it right after calling viewDraw.
static void drawShaded(graphObjDef *w, float *F)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  int W = w->width, H = w->height;
  uint32_t back = colorIndexToRgb(viewColors.shadedBackColor);
  // A resized widget needs a new raster; at the same size the old one is filled again instead of
  // allocated.
  if (v->renderRaster && (v->renderRaster->width != W || v->renderRaster->height != H)) {
    rasterFree(v->renderRaster);
    v->renderRaster = NULL;
  }
  if (!v->renderRaster)
    v->renderRaster = rasterNew(W, H, back);
  else
    rasterFill(v->renderRaster, back);
  if (!v->renderRaster)
    return;
  ensureRenderer();
  if (!render3dSetRaster(v->renderRaster))
    return;
  if ((v->drawMode == VIEW_SOLID || v->drawMode == VIEW_CARTOON) && v->orthographic) {
    render3dSetZoom(v->zoom);
    *F = 1.0f;
  } else {
    // Modes other than solid and cartoon are drawn in perspective. This is written into the view
    // itself, so it stays in perspective at zoom 1 after switching back to another mode.
    v->orthographic = 0;
    v->zoom = 1.0f;
    render3dSetZoom(1.0f);
    *F = viewFocal(w);
    render3dSetFocal(*F);
  }
  render3dSetCamera(&v->matrix);
  render3dClearObjects();
  render3dClearLights();
  lightDef eyeLight;
  memset(&eyeLight, 0, sizeof eyeLight);
  // The inverse of the view matrix carries the eye's position in the scene as its translation.
  // With a matrix that just moves by (0,0,50) the light lands at (0,0,-50).
  mat3dDef inv = v->matrix;
  mat3dInvertRigid(&inv);
  eyeLight.pos.x = inv.m[3];
  eyeLight.pos.y = inv.m[7];
  eyeLight.pos.z = inv.m[11];
  eyeLight.intensity = 1.0f;
  eyeLight.red = eyeLight.green = eyeLight.blue = 255;
  eyeLight.fallBegin = -1.0f;
  // At most one light is used: the one at the eye, or else the first of the document. Further
  // document lights have no effect here.
  if (v->lightFromView)
    render3dAddLight(&eyeLight);
  else if (doc->lights)
    render3dAddLight((lightDef *)doc->lights->item);
  mat3dDef id;
  mat3dIdentity(&id);
  for (listDef *l = doc->objects; l; l = l->next) {
    modObjDef *o = (modObjDef *)l->item;
    if (o->visible)
      render3dAddObject(hasDisplayMesh(o) ? o->displayMesh : &o->mesh, &id);
  }
  int markers = v->showMarkers == 1;
  if (markers && (doc->selKind <= SEL_VERTICES || doc->selKind == SEL_EDGES))
    setVertexSelectionColors();
  switch (v->drawMode) {
    case VIEW_SOLID:
      render3dDrawColorRaster(colorIndexToRgb(viewColors.wireBackColor), colorIndexToRgb(viewColors.unselectedBackColor),
                              v->orthographic);
      break;
    case VIEW_FLAT: render3dDrawFlatRaster(); break;
    case VIEW_PHONG: render3dDrawShadedRaster(); break;
    case VIEW_CARTOON: render3dDrawCartoon(0, v->orthographic); break;
    default: render3dDrawSilhouette(silhouetteFill(back), 0); break;
  }
  // Markers are written into the raster's pixels, so they must come before putRaster to be seen.
  if (markers)
    shadedMarkers(w);
  putRaster(v->renderRaster, w->left, w->top, 1);
  v->displayBitmap = 0;
  render3dSetZoom(1.0f);
}

// The eye coordinates must be computed first, since the projection works from them. The results
// are kept in the mesh, so it has to be drawn before another view projects it again.
void viewProjectMesh(graphObjDef *w, obj3dDef *m, const mat3dDef *matrix, lightDef *light)
{
  obj3dToEye(m, matrix);
  if (viewOf(w)->orthographic)
    obj3dProjectOrtho(m, light);
  else
    obj3dProjectPerspective(m, light);
}

static void drawWire(graphObjDef *w, lightDef *light)
{
  viewDef *v = viewOf(w);
  modDocDef *doc = v->doc;
  int L = w->left, T = w->top, W = w->width, H = w->height;
  setColor(viewColors.wireBackColor);
  drawFillRectangle(L, T, L + W, T + H);
  if (v->background) {
    int cx = L + W / 2, cy = T + H / 2;
    putRaster(v->background, cx - v->background->width / 2 + v->backgroundDx,
              cy - v->background->height / 2 + v->backgroundDy, 1);
  }
  // The axes mesh holds the rotation alone, so an end whose eye x and y are both near 0 means the
  // view looks straight along that axis. The flat grid then appears without being asked for.
  int axisOn = 0;
  for (int i = 1; i <= 3 && axesMesh; i++) {
    const vec3dDef *p = obj3dVertexEye(axesMesh, i);
    if (!p)
      continue;
    const vec3dDef &e = *p;
    if (e.x > -0.001f && e.x < 0.001f && e.y > -0.001f && e.y < 0.001f)
      axisOn = 1;
  }
  if (doc->show3dGrid || axisOn)
    drawViewGrid(w);
  float F = viewDrawFocal(w);
  if (!v->orthographic)
    render3dSetFocal(F);
  for (listDef *l = doc->objects; l; l = l->next) {
    modObjDef *o = (modObjDef *)l->item;
    if (!o->visible)
      continue;
    // The derived mesh comes first so that the control mesh's lines are drawn over it.
    obj3dDef *meshes[2] = {hasDisplayMesh(o) ? o->displayMesh : NULL, &o->mesh};
    for (obj3dDef *m : meshes) {
      if (!m)
        continue;
      viewProjectMesh(w, m, &v->matrix, light);
      if (v->drawMode == VIEW_WIRE_VISIBLE)
        drawMeshWireVisible(w, m);
      else
        drawMeshWire(w, m);
    }
  }
}

static void axisGizmo(graphObjDef *w)
{
  if (!axesMesh)
    return;
  // The gizmo's origin lies 25 pixels in from the bottom left corner and a unit axis spans 20
  // pixels, so it keeps its size whatever the zoom. An axis along the line of sight shrinks to a
  // point.
  int ax = w->left + 25, ay = w->top + w->height - 25;
  static const int colors[3] = {180, 30, 5};
  for (int i = 1; i <= 3; i++) {
    const vec3dDef *p = obj3dVertexEye(axesMesh, i);
    if (!p)
      continue;
    const vec3dDef &e = *p;
    int x = ax + viewTrunc(e.x * 20.0f), y = ay - viewTrunc(e.y * 20.0f);
    setColor(w->focus ? colors[i - 1] : viewColors.unselectedAxes3dColor);
    drawLine(ax, ay, x, y);
    putChar("xyz"[i - 1], x, y);
  }
}

// Draws from back to front: scene, tool overlays and markers, gizmo, title. The order of the calls
// decides what covers what, and an overlay is chosen by the document's current tool id. The result
// is 1 on every path.
int viewDraw(graphObjDef *w)
{
  viewDef *v = viewOf(w);
  if (!v || !v->doc)
    return 1;
  modDocDef *doc = v->doc;
  if (w->window)
    selectWindow(*w->window);
  // The UV overlay replaces the whole drawing. When the projector or its tools are gone, the mode
  // falls back to wire for good, not just for this draw.
  if (v->drawMode == VIEW_UV) {
    if (uvCondition(doc)) {
      overlay(OVERLAY_UV_VIEW, w);
      return 1;
    }
    v->drawMode = VIEW_WIRE_ALL;
  }
  // The size is raised in the widget itself, so the raster made later has at least one pixel.
  if (w->width < 1)
    w->width = 1;
  if (w->height < 1)
    w->height = 1;
  int L = w->left, T = w->top, W = w->width, H = w->height;
  // Each return after this point must first reset the clip rectangle, as both do.
  setClipRect(L, T, L + W, T + H);
  ensureRenderer();
  render3dSetZoom(1.0f);
  if (!axesMesh)
    axesMesh = axesMeshNew();
  lightDef *light = viewLight(doc);
  if (axesMesh) {
    mat3dDef rot = v->matrix;
    // Dropping the translation leaves pure orientation, on which the gizmo and the axis test in
    // drawWire depend.
    rot.m[3] = rot.m[7] = rot.m[11] = 0.0f;
    obj3dToEye(axesMesh, &rot);
    obj3dProjectOrtho(axesMesh, light);
  }
  int tool = doc->toolId;
  // The height field overlay stands in for the scene, so markers, gizmo and title are skipped.
  if (inRange(tool, TOOL_DRAW_PLAN, TOOL_DRAW_PLAN_LAST)) {
    overlay(OVERLAY_HEIGHT_FIELD, w);
    setClipRect(0, 0, 0, 0);
    return 1;
  }
  float F = 1.0f;
  if (v->drawMode >= VIEW_SOLID && v->drawMode <= VIEW_SILHOUETTE)
    drawShaded(w, &F);
  else
    drawWire(w, light);
  int handles = v->showMarkers == 1;
  if (inRange(tool, TOOL_SHAPE2D_SELECT, TOOL_SHAPE2D_LAST))
    overlay(OVERLAY_SHAPE2D, w);
  else if (inRange(tool, TOOL_CURVE3D_SELECT, TOOL_CURVE3D_BLOCK_LAST))
    overlay(OVERLAY_CURVE3D, w);
  else if (tool == TOOL_FACE_NEW)
    overlay(OVERLAY_NEW_FACE, w);
  if (handles && tool == TOOL_VTX_ROTATE)
    overlay(OVERLAY_VTX_ROTATE, w);
  if (handles && tool == TOOL_VTX_SCALE)
    overlay(OVERLAY_VTX_SCALE, w);
  if (tool == TOOL_MORPH_VERTEX)
    overlay(OVERLAY_MORPH, w);
  selectionDef *s = selectionFirst(doc);
  // The index is checked against the mesh's current vertex count before it is used to read a
  // vertex.
  if (tool == TOOL_VTX_GRAB && s && s->object && handles && s->index >= 0 && s->index < s->object->mesh.nbVertices) {
    point3dDef q = point3dOfVertex(s->object->mesh.vertices[s->index]);
    viewProjectPoint(w, &q, viewDrawFocal(w));
    int x, y;
    viewPointPixel(w, &q, &x, &y);
    // Turns the grab radius from scene units into pixels: a radius of 3 with a focal of 1 and a
    // zoom of 20 gives a circle of 60 pixels.
    int r = viewTrunc(doc->grabRadius * viewDrawFocal(w) * v->zoom);
    drawEllipse(x, y, r, r);
  }
  if (handles)
    lightMarkers(w);
  if (tool == TOOL_PROJECTOR)
    overlay(OVERLAY_PROJECTOR, w);
  if (handles) {
    cameraMarkers(w);
    objectMarkers(w);
  }
  if (inRange(tool, TOOL_FACE_POLY_FIRST, TOOL_FACE_POLY_LAST))
    overlay(OVERLAY_FACE_POLY, w);
  if (inRange(tool, TOOL_BONE_SELECT, TOOL_BONE_BLOCK_LAST))
    overlay(OVERLAY_BONES, w);
  if (inRange(tool, TOOL_PATCH_FIRST, TOOL_PATCH_LAST))
    overlay(OVERLAY_PATCH, w);
  if (handles) {
    // The star marks the scene origin, in the colour that tells whether this view has the focus.
    setColor(w->focus ? viewColors.axes3dColor : viewColors.unselectedAxes3dColor);
    vec3dDef o = {0, 0, 0};
    int x, y;
    viewPixelOf(w, &o, &x, &y);
    drawStarMarker(x, y, 4);
  }
  if (tool == TOOL_GHOST_ELLIPSE || tool == TOOL_GHOST_RECT)
    overlay(OVERLAY_TOOL_GIZMO, w);
  if (tool == TOOL_FREE_DEFORM || tool == TOOL_FREE_DEFORM_2 || inRange(tool, TOOL_STRETCH, TOOL_TUBE))
    overlay(OVERLAY_DEFORMER, w);
  if (tool == TOOL_MIROR || tool == TOOL_MIROR_THICKNESS)
    overlay(OVERLAY_MIRROR, w);
  if (inRange(tool, TOOL_BLOB_SELECT, TOOL_BLOB_DUP))
    overlay(OVERLAY_BLOB, w);
  axisGizmo(w);
  setClipRect(0, 0, 0, 0);
  // Comes last and after the clip reset, so that the text and the two icons lie over everything
  // else.
  drawViewTitle(w);
  return 1;
}
