// Canvas face routines: row 1 of the face drawing table and the outline
// mode's fill, drawing colour-cube indices into render3dCanvas.
//
// Shading darkens a colour through the shade table of 51 levels (0 full
// colour, 50 black), whose 2 x 2 dither pattern is chosen by the pixel's row
// and column parity.  Every routine: vertex setup into render3dVertices,
// clip, light, edge walk into the two tables, then one span per row.  Nothing
// here allocates; a face that names a vertex outside the mesh draws nothing,
// and a texture routine without its 8-bit pyramid draws the face flat.
#include <math.h>
#include <string.h>

#include "canvline.h"
#include "coreint.h"
#include "obj3d.h"
#include "renderint.h"
#include "tables.h"

// Offset of shade level 50 in the patterns of one colour (4 bytes a level).
enum { SHADE_LAST_OFFSET = 50 * 4 };

// Edge-table word of the Phong routine's pattern offset.
enum { WORD_SHADE = 1 };

static const int wordsWalkShade[2] = {RENDER3D_EDGE_DEPTH, WORD_SHADE};
static const int wordsShade[1] = {WORD_SHADE};
static const int wordsWalkTexture[3] = {RENDER3D_EDGE_DEPTH, RENDER3D_EDGE_U, RENDER3D_EDGE_U + 1};
static const int wordsTexture[2] = {RENDER3D_EDGE_U, RENDER3D_EDGE_U + 1};

// render3dCanvas when it and the shared buffers are in place for it.
static canvasDef *canvasTarget()
{
  canvasDef *c = render3dCanvas;
  if (!c || !c->rows || !c->pixels || c->width < 1 || c->height < 1 || !render3dVertices ||
      render3dEdgeRows < c->height)
    return NULL;
  return c;
}

static inline int clampToInt(int64_t v)
{
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v;
}

// ---- Flat rule --------------------------------------------------------------------------

int draw3dCanvasIntensity(face3dDef *face, obj3dDef *mesh, const vec3dDef *n)
{
  const face3dFrameDef *r = r3dFrame(face, mesh);
  float d = 0;
  const lightDef *l = r->light;
  if (l)
    d = (n->x * l->pos.eye.x + n->y * l->pos.eye.y + n->z * l->pos.eye.z) * l->intensity;
  int c = face3dAmbient(face);
  if (d > 0)
    c = clampToInt((int64_t)truncInt((float)face3dDiffuse(face) * d) + face3dAmbient(face));
  int intensity = truncInt((float)c * r->depthCue);
  if (int *shade = face3dShadeAt(mesh, face))
    *shade = intensity;
  return intensity;
}

int draw3dCanvasLevel(int intensity)
{
  // Intensities above 255 would give negative levels and negative ones levels
  // past 50: the table holds levels 0..50 only.
  int64_t level = 50 - (int64_t)intensity * 50 / 255;
  return level < 0 ? 0 : level > 50 ? 50 : (int)level;
}

// ---- Set-up, walk and spans -------------------------------------------------------------

// Clips the polygon set up in render3dVertices with nattr attributes and
// turns a double-sided face's back round; 0 when nothing is left to draw.
static int clipFace(const face3dDef *face, int nattr)
{
  r3dFaceBegin();
  render3dClipCanvas(nattr);
  if (render3dVertexCount < 3)
    return 0;
  r3dFacingOrder(face);
  return 1;
}

// Edge walk of the clipped polygon, already in 20.12, with NV values; its
// time goes to the scan time.
template <int NV>
static inline void walkFixed(const int *words, int *lo, int *hi)
{
  r3dEdgeWalk<NV>(words, lo, hi);
  r3dStageEnd(RENDER3D_T_SCAN);
}

// Rows lo..hi from L.x to R.x, one pixel where they meet and nothing where R.x
// lies left of L.x, cut to the canvas: fill(row, a, b, r).
template <typename Fill>
static inline void fillRows(const canvasDef *c, int lo, int hi, Fill fill)
{
  if (lo < 0)
    lo = 0;
  if (hi > c->height - 1)
    hi = c->height - 1;
  for (int r = lo; r <= hi; r++) {
    int a = render3dLeftEdges[r].word[0], b = render3dRightEdges[r].word[0];
    if (a < 0)
      a = 0;
    if (b > c->width - 1)
      b = c->width - 1;
    if (a <= b)
      fill(c->rows[r], a, b, r);
  }
}

// Rows lo..hi from L.x to R.x with NV values stepped by (R - L) / (R.x - L.x),
// nothing where R.x <= L.x, cut to the canvas: pixel(row, x, r, values).
template <int NV, typename Pixel>
static inline void spanRows(const canvasDef *c, int lo, int hi, const int *words, Pixel pixel)
{
  if (lo < 0)
    lo = 0;
  if (hi > c->height - 1)
    hi = c->height - 1;
  for (int r = lo; r <= hi; r++) {
    const render3dEdgeDef &L = render3dLeftEdges[r], &R = render3dRightEdges[r];
    int xl = L.word[0], xr = R.word[0], n = xr - xl;
    if (n <= 0)
      continue;
    int32_t val[NV], step[NV];
    for (int k = 0; k < NV; k++) {
      val[k] = L.word[words[k]];
      step[k] = r3dStep(val[k], R.word[words[k]], n);
    }
    if (xl < 0) {
      for (int k = 0; k < NV; k++)
        val[k] = clampToInt(val[k] + (int64_t)step[k] * -(int64_t)xl);
      xl = 0;
    }
    int last = xr > c->width - 1 ? c->width - 1 : xr;
    uint8_t *row = c->rows[r];
    // Values step between pixels only, so they never pass the span's far end.
    for (int x = xl; x <= last; x++) {
      pixel(row, x, r, val);
      for (int k = 0; k < NV; k++)
        val[k] += step[k];
    }
  }
}

// One row of a 2 x 2 dither pattern P from column a to b: single pixels up
// to a 4-byte boundary, then words of the row's pair, then single pixels.
static void ditherRow(uint8_t *row, int a, int b, int r, const uint8_t *P)
{
  const uint8_t *pair = P + (r & 1) * 2;
  int x = a;
  if (b - a + 1 >= 3) {
    while (x <= b && ((uintptr_t)(row + x) & 3) != 0) {
      row[x] = pair[x & 1];
      x++;
    }
    int words = (b - x + 1) / 4;
    const uint8_t w[4] = {pair[x & 1], pair[(x + 1) & 1], pair[x & 1], pair[(x + 1) & 1]};
    for (int k = 0; k < words; k++, x += 4)
      memcpy(row + x, w, 4);
  }
  for (; x <= b; x++)
    row[x] = pair[x & 1];
}

// The plain routines' set-up: corners and clipping; NULL when nothing is drawn.
static canvasDef *startPlain(face3dDef *face, obj3dDef *mesh)
{
  canvasDef *c = canvasTarget();
  if (!c || !r3dSetupCorners(face, mesh) || !clipFace(face, 0))
    return NULL;
  return c;
}

// The face dithered with the pattern of its colour at the shade level given,
// or at the flat rule's level when level is below 0.
static int drawDithered(face3dDef *face, obj3dDef *mesh, int level)
{
  canvasDef *c = startPlain(face, mesh);
  if (!c)
    return 0;
  if (level < 0)
    level = draw3dCanvasLevel(draw3dCanvasIntensity(face, mesh, &r3dFrame(face, mesh)->eye));
  const uint8_t *P = colorShadePattern(face->colorIndex, level);
  int lo, hi;
  r3dToFixed(0);
  walkFixed<0>(NULL, &lo, &hi);
  fillRows(c, lo, hi, [P](uint8_t *row, int a, int b, int r) { ditherRow(row, a, b, r, P); });
  r3dStageEnd(RENDER3D_T_FLAT);
  return 0;
}

// ---- Routines without texture --------------------------------------------------------------

int draw3dCanvasNoShading(face3dDef *face, obj3dDef *mesh)
{
  return drawDithered(face, mesh, 50);
}

int draw3dCanvasFlat(face3dDef *face, obj3dDef *mesh)
{
  return drawDithered(face, mesh, -1);
}

int draw3dCanvasPhong(face3dDef *face, obj3dDef *mesh)
{
  if (!face->normalIndexes || !mesh->normals || mesh->nbNormals <= 0)
    return draw3dCanvasFlat(face, mesh);
  canvasDef *c = canvasTarget();
  if (!c || !r3dSetupCorners(face, mesh))
    return 0;
  float cue = r3dFrame(face, mesh)->depthCue;
  int ambient = face3dAmbient(face), diffuse = face3dDiffuse(face);
  for (int k = 0; k < face->nbPoints; k++) {
    const vec3dDef *n = r3dCornerNormal(face, mesh, k, 0);
    float level = (float)truncInt((float)diffuse * n->z) + (float)ambient * cue;
    render3dVertices[k].a[0] = level < 255.0f ? level : 255.0f;
  }
  if (!clipFace(face, 1))
    return 0;
  // The walk carries the 20.12 byte offset of each vertex's pattern.
  r3dToFixed(1);
  for (int i = 0; i < render3dVertexCount; i++)
    r3dFixedVertices[i].v[1] = clampToInt(200 * 4096 - (int64_t)r3dFixedVertices[i].v[1] * 200 / 255);
  int lo, hi;
  walkFixed<2>(wordsWalkShade, &lo, &hi);
  const uint8_t *P0 = colorShadePattern(face->colorIndex, 0);
  spanRows<1>(c, lo, hi, wordsShade, [P0](uint8_t *row, int x, int r, const int32_t *v) {
    int off = (v[0] >> 12) & ~3;
    off = off < 0 ? 0 : off > SHADE_LAST_OFFSET ? SHADE_LAST_OFFSET : off;
    row[x] = P0[off + (r & 1) * 2 + (x & 1)];
  });
  r3dStageEnd(RENDER3D_T_GOURAUD);
  return 0;
}

// ---- Textures -------------------------------------------------------------------------------

// The level a textured face draws from and its walked polygon.
struct canvasTexDef {
  canvasDef *target;
  const canvasDef *level;
  int32_t width4, height4;  // the level's sides in 20.12
  int lo, hi;
};

// The texel at 20.12 (u, v), both wrapped into the level.
static inline uint8_t texel(const canvasTexDef &t, int32_t u, int32_t v)
{
  return t.level->rows[r3dWrap(v, t.height4) >> 12][r3dWrap(u, t.width4) >> 12];
}

// Texture set-up, clipping, the level (the mip choice when mip is set, else
// level 0) and the walk with u and v shifted by the level.  -1 when the face
// has no 8-bit pyramid (the caller draws it flat), 0 when nothing is drawn,
// 1 when spans follow.  before, when given, runs between clipping and the
// walk (the bump routine builds its table there).
template <typename Before>
static int startTexture(face3dDef *face, obj3dDef *mesh, int mip, canvasTexDef *t, Before before)
{
  const midmapDef *m = r3dFacePyramid(face, mesh, MIDMAP_CANVAS);
  if (!m)
    return -1;
  t->target = canvasTarget();
  if (!t->target || !r3dSetupCorners(face, mesh))
    return 0;
  r3dSetupTexturePos(face);
  if (!clipFace(face, 2) || !before())
    return 0;
  int level = mip ? r3dChooseLevel(m->nbLevels, 0) : 0;
  while (level > 0 && !m->canvases[level])
    level--;
  const canvasDef *l = m->canvases[level];
  if (!l || !l->rows || l->width < 1 || l->height < 1 || l->width > (INT32_MAX >> 12) ||
      l->height > (INT32_MAX >> 12))
    return 0;
  t->level = l;
  t->width4 = l->width << 12;
  t->height4 = l->height << 12;
  r3dToFixed(2);
  for (int i = 0; i < render3dVertexCount; i++) {
    r3dFixedVertices[i].v[1] >>= level;
    r3dFixedVertices[i].v[2] >>= level;
  }
  walkFixed<3>(wordsWalkTexture, &t->lo, &t->hi);
  return 1;
}

static int startTexture(face3dDef *face, obj3dDef *mesh, int mip, canvasTexDef *t)
{
  return startTexture(face, mesh, mip, t, [] { return 1; });
}

// A textured routine: set-up (flat without a pyramid), then pixel(row, x, r,
// texel) over the spans.
template <typename Pixel>
static int drawTextured(face3dDef *face, obj3dDef *mesh, int mip, Pixel pixel)
{
  canvasTexDef t;
  int s = startTexture(face, mesh, mip, &t);
  if (s < 0)
    return draw3dCanvasFlat(face, mesh);
  if (!s)
    return 0;
  spanRows<2>(t.target, t.lo, t.hi, wordsTexture, [&t, &pixel](uint8_t *row, int x, int r, const int32_t *v) {
    pixel(row, x, r, texel(t, v[0], v[1]));
  });
  r3dStageEnd(RENDER3D_T_TEXTURE);
  return 0;
}

int draw3dCanvasTexture(face3dDef *face, obj3dDef *mesh)
{
  return drawTextured(face, mesh, 1, [](uint8_t *row, int x, int, uint8_t c) { row[x] = c; });
}

int draw3dCanvasTextureFlat(face3dDef *face, obj3dDef *mesh)
{
  if (!r3dFacePyramid(face, mesh, MIDMAP_CANVAS))
    return draw3dCanvasFlat(face, mesh);
  int level = draw3dCanvasLevel(draw3dCanvasIntensity(face, mesh, &r3dFrame(face, mesh)->eye));
  // The pattern byte starts at 2 on even rows and 0 on odd ones: the row
  // parity is the opposite of the dithered fill's.  Texels 216..255 have no
  // colour; their patterns hold the transparent value.
  return drawTextured(face, mesh, 1, [level](uint8_t *row, int x, int r, uint8_t c) {
    row[x] = colorShadePattern(c, level)[((r & 1) ^ 1) * 2 + (x & 1)];
  });
}

int draw3dCanvasTransparent(face3dDef *face, obj3dDef *mesh)
{
  uint8_t key = face->colorIndex;
  return drawTextured(face, mesh, 0, [key](uint8_t *row, int x, int, uint8_t c) {
    if (c != key)
      row[x] = c;
  });
}

// ---- Bump map ---------------------------------------------------------------------------------

static inline void normalize(vec3dDef *v)
{
  float len = sqrtf(v->x * v->x + v->y * v->y + v->z * v->z);
  if (len > 0) {
    v->x /= len;
    v->y /= len;
    v->z /= len;
  }
}

// The 256-entry table of the bump routine in table: for each slope code
// (a << 4) | (b & 15) the first byte of the face colour's pattern at the
// flat level of the face normal tilted by -b along the tangent T (from the
// first clipped edge) and -a along B = norm x T.  Every code has an entry.
static void bumpTable(face3dDef *face, obj3dDef *mesh, uint8_t *table)
{
  const render3dVertexDef &v0 = render3dVertices[0], &v1 = render3dVertices[1];
  float f = render3dFocal;
  vec3dDef T = {(v0.x * v0.z - v1.x * v1.z) / f, (v0.y * v0.z - v1.y * v1.z) / f, v0.z - v1.z};
  normalize(&T);
  const vec3dDef &N = face->norm, &E = r3dFrame(face, mesh)->eye;
  vec3dDef B = {N.y * T.z - N.z * T.y, N.z * T.x - N.x * T.z, N.x * T.y - N.y * T.x};
  for (int a = -8; a <= 7; a++)
    for (int b = -8; b <= 7; b++) {
      float i = (float)-b, j = (float)-a;
      vec3dDef n = {E.x + i * T.x + j * B.x, E.y + i * T.y + j * B.y, E.z + i * T.z + j * B.z};
      normalize(&n);
      int level = draw3dCanvasLevel(draw3dCanvasIntensity(face, mesh, &n));
      table[(a & 15) << 4 | (b & 15)] = colorShadePattern(face->colorIndex, level)[0];
    }
}

int draw3dCanvasBump(face3dDef *face, obj3dDef *mesh)
{
  canvasDef *scratch = render3dScratch;
  if (!scratch || !scratch->pixels || scratch->size < 256)
    return draw3dCanvasFlat(face, mesh);
  uint8_t *table = scratch->pixels;
  canvasTexDef t;
  int s = startTexture(face, mesh, 0, &t, [face, mesh, table] {
    bumpTable(face, mesh, table);
    return 1;
  });
  if (s < 0)
    return draw3dCanvasFlat(face, mesh);
  if (!s)
    return 0;
  spanRows<2>(t.target, t.lo, t.hi, wordsTexture, [&t, table](uint8_t *row, int x, int, const int32_t *v) {
    row[x] = table[texel(t, v[0], v[1])];
  });
  r3dStageEnd(RENDER3D_T_TEXTURE);
  return 0;
}

// ---- Points, edges and the outline mode --------------------------------------------------------

int draw3dCanvasPoint(face3dDef *face, obj3dDef *mesh)
{
  canvasDef *c = canvasTarget();
  if (!c || !face->vertexIndexes || !mesh->vertices)
    return 0;
  for (int k = 0; k < face->nbPoints; k++)
    if ((unsigned)face->vertexIndexes[k] >= (unsigned)mesh->nbVertices || face->vertexIndexes[k] >= mesh->nbEyes)
      return 0;
  int64_t cx = r3dFixed(render3dCenterX), cy = r3dFixed(render3dCenterY);
  for (int k = 0; k < face->nbPoints; k++) {
    const vec3dDef &e = mesh->eyes[face->vertexIndexes[k]];
    int64_t X = cx + r3dFixed(e.x), Y = cy - r3dFixed(e.y);
    if (!(e.z > 1.0f) || X < 0 || Y < 0)
      continue;
    int64_t px = X >> 12, py = Y >> 12;
    // The last column and row are never set.
    if ((float)px < render3dMaxX && (float)py < render3dMaxY && px < c->width && py < c->height)
      c->rows[py][px] = face->colorIndex;
  }
  return 0;
}

int draw3dCanvasEdge(face3dDef *face, obj3dDef *mesh)
{
  canvasDef *c = canvasTarget();
  if (!c || !r3dSetupCorners(face, mesh))
    return 0;
  r3dFaceBegin();
  render3dClipCanvas(0);
  if (render3dVertexCount < 3)
    return 0;
  // count - 1 lines: the polygon is left open between its last and first vertex.
  const render3dVertexDef *v = render3dVertices;
  for (int i = 1; i < render3dVertexCount; i++)
    canvasLine(c, r3dFixed(v[i - 1].x) >> 12, r3dFixed(v[i - 1].y) >> 12, r3dFixed(v[i].x) >> 12,
               r3dFixed(v[i].y) >> 12, face->colorIndex);
  r3dStageEnd(RENDER3D_T_FLAT);
  return 0;
}

int draw3dCanvasFillOutline(face3dDef *face, obj3dDef *mesh)
{
  canvasDef *c = startPlain(face, mesh);
  if (!c)
    return 0;
  int lo, hi;
  r3dToFixed(0);
  walkFixed<0>(NULL, &lo, &hi);
  uint8_t fill = face->colorIndex;
  fillRows(c, lo, hi, [fill](uint8_t *row, int a, int b, int) { memset(row + a, fill, (size_t)(b - a + 1)); });
  const render3dVertexDef *v = render3dVertices;
  for (int i = 0, p = render3dVertexCount - 1; i < render3dVertexCount; p = i++)
    canvasLine(c, (int)v[p].x, (int)v[p].y, (int)v[i].x, (int)v[i].y, render3dOutlineColor);
  r3dStageEnd(RENDER3D_T_FLAT);
  return 0;
}
