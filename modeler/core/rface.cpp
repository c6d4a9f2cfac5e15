// Raster face routines: row 2 of the face drawing table, the view-mode
// routines of the depth-buffer pipeline and the edge line.
//
// Every routine: vertex setup into render3dVertices, clip, light (per face
// routines), edge walk into the two tables, then one span per row with the
// strict depth test.  Nothing here allocates or writes into the mesh; a face
// that names a vertex outside the mesh, or a routine whose normals or texture
// are missing, falls back to a routine that can draw it.
#include <limits.h>
#include <string.h>

#include <algorithm>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "coreint.h"
#include "midmap.h"
#include "obj3d.h"
#include "renderint.h"
#include "tables.h"

int r3dRasterTarget(r3dTargetDef *t)
{
  rasterDef *r = render3dRaster;
  if (!r || !r->pixels || !render3dDepth || !render3dVertices || r->width < 1 || r->height < 1 ||
      (int64_t)render3dDepthCount < (int64_t)r->width * r->height || render3dEdgeRows < r->height)
    return 0;
  t->pixels = r->pixels;
  t->depth = render3dDepth;
  t->width = r->width;
  t->height = r->height;
  return 1;
}

// ---- Spans ---------------------------------------------------------------------------

enum {
  SPAN_MIN_ONE,   // divisor max(1, R - L); columns L..R; one pixel where L = R
  SPAN_CLOSED,    // divisor R - L; columns L..R; nothing where L = R
  SPAN_OPEN,      // divisor R - L; columns L..R - 1; nothing where L = R
};

// The colour of a pixel from its values, for the span loop: a constant, and
// the Phong colour packed from three channels in 20.12.  Both shade every
// pixel, so the loop may run them four pixels at a time (four()).
struct shadeConstant {
  uint32_t color;
  bool operator()(const int32_t *, uint32_t *c) const
  {
    *c = color;
    return true;
  }
#ifdef __SSE2__
  __m128i four(const __m128i *) const { return _mm_set1_epi32((int)color); }
  __attribute__((target("avx2"))) __m256i eight(const __m256i *) const { return _mm256_set1_epi32((int)color); }
#endif
};

struct shadePhong {
  bool operator()(const int32_t *v, uint32_t *c) const
  {
    *c = (uint32_t)(v[1] >> 12) << 16 | (uint32_t)(v[2] >> 12) << 8 | (uint32_t)(v[3] >> 12);
    return true;
  }
#ifdef __SSE2__
  __m128i four(const __m128i *v) const
  {
    __m128i r = _mm_slli_epi32(_mm_srai_epi32(v[1], 12), 16), g = _mm_slli_epi32(_mm_srai_epi32(v[2], 12), 8);
    return _mm_or_si128(_mm_or_si128(r, g), _mm_srai_epi32(v[3], 12));
  }
  __attribute__((target("avx2"))) __m256i eight(const __m256i *v) const
  {
    __m256i r = _mm256_slli_epi32(_mm256_srai_epi32(v[1], 12), 16);
    __m256i g = _mm256_slli_epi32(_mm256_srai_epi32(v[2], 12), 8);
    return _mm256_or_si256(_mm256_or_si256(r, g), _mm256_srai_epi32(v[3], 12));
  }
#endif
};

template <typename Shade>
struct shadeFour {
  static const bool value = false;
};
#ifdef __SSE2__
template <>
struct shadeFour<shadeConstant> {
  static const bool value = true;
};
template <>
struct shadeFour<shadePhong> {
  static const bool value = true;
};
#endif

// Pixels xl.. of a span four at a time while four are left: the same depth
// test, values and colours as one at a time (value k of lane j is val[k] +
// j steps, in the same 32-bit wrap-around).  Leaves *xl and val at the first
// pixel not done; 0 when none is left.
template <int NV, typename Shade>
static inline int spanFours(uint32_t *pix, int32_t *dep, int *xl, int last, int32_t *val, const int32_t *step,
                            const Shade &shade)
{
#ifdef __SSE2__
  int x = *xl;
  if (last - x + 1 < 4)
    return 1;
  __m128i v[NV], s4[NV];
  for (int k = 0; k < NV; k++) {
    uint32_t a = (uint32_t)val[k], d = (uint32_t)step[k];
    v[k] = _mm_setr_epi32((int)a, (int)(a + d), (int)(a + 2 * d), (int)(a + 3 * d));
    s4[k] = _mm_set1_epi32((int)(4 * d));
  }
  for (; last - x + 1 >= 4; x += 4) {
    __m128i d = _mm_loadu_si128((const __m128i *)(dep + x));
    __m128i m = _mm_cmplt_epi32(v[0], d);
    if (_mm_movemask_epi8(m)) {
      _mm_storeu_si128((__m128i *)(dep + x), _mm_or_si128(_mm_and_si128(m, v[0]), _mm_andnot_si128(m, d)));
      __m128i c = shade.four(v), p = _mm_loadu_si128((const __m128i *)(pix + x));
      _mm_storeu_si128((__m128i *)(pix + x), _mm_or_si128(_mm_and_si128(m, c), _mm_andnot_si128(m, p)));
    }
    for (int k = 0; k < NV; k++)
      v[k] = _mm_add_epi32(v[k], s4[k]);
  }
  for (int k = 0; k < NV; k++)
    val[k] = _mm_cvtsi128_si32(v[k]);
  *xl = x;
  return x <= last;
#else
  (void)pix, (void)dep, (void)xl, (void)last, (void)val, (void)step, (void)shade;
  return 1;
#endif
}

// 1 when spans may run eight pixels at a time (the processor has AVX2 and the
// portable path is not asked for); -1 until first asked.
static int spanEightsOn = -1;
static int forcePortableSpans;

int r3dForcePortableSpans(int on)
{
  int was = forcePortableSpans;
  forcePortableSpans = on != 0;
  spanEightsOn = -1;
  return was;
}

#ifdef __SSE2__
static inline int spanEightsUsable()
{
  if (spanEightsOn < 0)
    spanEightsOn = !forcePortableSpans && __builtin_cpu_supports("avx2");
  return spanEightsOn;
}

// Pixels x..last of a span eight at a time, the last up to seven under a lane
// mask (pixels past the span are neither read nor written): the same depth
// test, values and colours as one at a time (value k of lane j is val[k] + j
// steps, in the same 32-bit wrap-around).
template <int NV, typename Shade>
__attribute__((target("avx2"), noinline)) static void spanEights(uint32_t *pix, int32_t *dep, int x, int last,
                                                                   const int32_t *val, const int32_t *step,
                                                                   const Shade &shade)
{
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i v[NV], s8[NV];
  for (int k = 0; k < NV; k++) {
    __m256i d = _mm256_set1_epi32(step[k]);
    v[k] = _mm256_add_epi32(_mm256_set1_epi32(val[k]), _mm256_mullo_epi32(d, lane));
    s8[k] = _mm256_slli_epi32(d, 3);
  }
  for (; last - x + 1 >= 8; x += 8) {
    __m256i d = _mm256_loadu_si256((const __m256i *)(dep + x));
    __m256i m = _mm256_cmpgt_epi32(d, v[0]);
    if (!_mm256_testz_si256(m, m)) {
      _mm256_storeu_si256((__m256i *)(dep + x), _mm256_blendv_epi8(d, v[0], m));
      __m256i p = _mm256_loadu_si256((const __m256i *)(pix + x));
      _mm256_storeu_si256((__m256i *)(pix + x), _mm256_blendv_epi8(p, shade.eight(v), m));
    }
    for (int k = 0; k < NV; k++)
      v[k] = _mm256_add_epi32(v[k], s8[k]);
  }
  int rest = last - x + 1;
  if (rest > 0) {
    __m256i in = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), lane);
    __m256i d = _mm256_maskload_epi32(dep + x, in);
    __m256i m = _mm256_and_si256(in, _mm256_cmpgt_epi32(d, v[0]));
    _mm256_maskstore_epi32(dep + x, m, v[0]);
    _mm256_maskstore_epi32((int *)(pix + x), m, shade.eight(v));
  }
}
#endif

// Fills rows lo..hi.  NV values are interpolated: v[0] the depth (word 10),
// v[1..] the words listed in words[1..].  shade(v, &colour) gives a pixel's
// colour, or false to leave the pixel (and its depth) alone.  Rows and columns
// stay inside the raster whatever the tables hold.
template <int NV, int MODE, typename Shade>
static inline void fillSpans(const r3dTargetDef &t, int lo, int hi, const int *words, Shade shade)
{
  if (lo < 0)
    lo = 0;
  if (hi > t.height - 1)
    hi = t.height - 1;
  for (int r = lo; r <= hi; r++) {
    const render3dEdgeDef &L = render3dLeftEdges[r], &R = render3dRightEdges[r];
    int xl = L.word[0], xr = R.word[0], n = xr - xl, div;
    if (MODE == SPAN_MIN_ONE) {
      if (n < 0)
        continue;
      div = n > 0 ? n : 1;
    } else {
      if (n <= 0)
        continue;
      div = n;
    }
    int last = MODE == SPAN_OPEN ? xr - 1 : xr;
    int32_t val[NV], step[NV > 4 ? 8 : 4];
    for (int k = 0; k < NV; k++)
      val[k] = L.word[words[k]];
#ifdef __SSE2__
    if (NV > 1 && div < (1 << 21)) {
      // Four values at a time, as r3dStep gives each.
      for (int k = 0; k < NV; k += 4) {
        auto word = [&words, k](const render3dEdgeDef &e, int j) { return k + j < NV ? e.word[words[k + j]] : 0; };
        __m128i a = _mm_setr_epi32(word(L, 0), word(L, 1), word(L, 2), word(L, 3));
        __m128i b = _mm_setr_epi32(word(R, 0), word(R, 1), word(R, 2), word(R, 3));
        _mm_storeu_si128((__m128i *)(step + k), r3dStepFour(a, b, div));
      }
    } else
#endif
      for (int k = 0; k < NV; k++)
        step[k] = r3dStep(val[k], R.word[words[k]], div);
    if (xl < 0) {
      for (int k = 0; k < NV; k++) {
        int64_t v = val[k] + (int64_t)step[k] * -(int64_t)xl;
        val[k] = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
      }
      xl = 0;
    }
    if (last > t.width - 1)
      last = t.width - 1;
    if (xl > last)
      continue;
    uint32_t *pix = t.pixels + (int64_t)r * t.width;
    int32_t *dep = t.depth + (int64_t)r * t.width;
    if constexpr (shadeFour<Shade>::value) {
#ifdef __SSE2__
      if (last - xl + 1 >= 4 && spanEightsUsable()) {
        spanEights<NV>(pix, dep, xl, last, val, step, shade);
        continue;
      }
#endif
      if (!spanFours<NV>(pix, dep, &xl, last, val, step, shade))
        continue;
    }
    // Values step between pixels only, so they never pass the span's far end.
    for (int x = xl;; x++) {
      uint32_t c;
      if (val[0] < dep[x] && shade(val, &c)) {
        dep[x] = val[0];
        pix[x] = c;
      }
      if (x == last)
        break;
      for (int k = 0; k < NV; k++)
        val[k] += step[k];
    }
  }
}

static const int wordsDepth[1] = {RENDER3D_EDGE_DEPTH};
static const int wordsPhong[4] = {RENDER3D_EDGE_DEPTH, RENDER3D_EDGE_RED, RENDER3D_EDGE_RED + 1,
                                  RENDER3D_EDGE_RED + 2};
static const int wordsTexture[3] = {RENDER3D_EDGE_DEPTH, RENDER3D_EDGE_U, RENDER3D_EDGE_U + 1};
static const int wordsTexturePhong[5] = {RENDER3D_EDGE_DEPTH, RENDER3D_EDGE_U, RENDER3D_EDGE_U + 1,
                                         RENDER3D_EDGE_DIFFUSE, RENDER3D_EDGE_DIFFUSE + 1};
static const int wordsCartoon[3] = {RENDER3D_EDGE_DEPTH, RENDER3D_EDGE_DIFFUSE, RENDER3D_EDGE_DIFFUSE + 1};

// Edge walk of the clipped polygon with NV values (the depth, then attributes
// 0 .. NV - 2) into the words given; the walk's time goes to the scan time.
template <int NV>
static inline void walk(const int *words, int *lo, int *hi)
{
  r3dToFixed(NV - 1);
  r3dEdgeWalk<NV>(words, lo, hi);
  r3dStageEnd(RENDER3D_T_SCAN);
}

// ---- What a drawing pass keeps ---------------------------------------------------------

// Within one drawing pass the lit colour of a normal depends on the mesh, the
// material and the normal alone (the pipeline sets the normals, the mesh's
// light and its depth cue before the pass): a normal shared by several
// corners is lit once and its colour kept, tagged with the (mesh, material)
// pair of the pass it was lit for.  Outside a pass every corner is lit.
struct cornerColorDef {
  uint32_t tag;
  uint8_t rgb[3];
};
static cornerColorDef *cornerColors;
static int cornerColorCount;
static uint32_t cornerTag;  // no kept colour has a tag above it
static int passOpen;
static const obj3dDef *cornerMesh;
static const rawMaterialDef *cornerMaterial;
// Normal indices below it name an eye-space normal of cornerMesh and a kept
// colour: 0 .. min(normals, eye-space normals, kept colours) - 1.
static int cornerLimit;

// Moves *tag on by step to a tag no record of the kept table has: when the
// tags wrap every record is forgotten and the tag starts again at step.
template <typename T>
static void advanceTag(uint32_t *tag, uint32_t step, T *table, int count)
{
  *tag += step;
  if (*tag < step) {
    if (table)
      memset(table, 0, (size_t)count * sizeof *table);
    *tag = step;
  }
}

// Within a pass the vertices' eye triples stay as the pipeline left them too,
// so a vertex's place on screen in 20.12 is worked out once for the faces that
// share it: x, y and depth as the clipper and the conversion leave them for a
// face wholly inside the raster, or a mark that the vertex is not inside.
// Tags step by two: the tag of the (mesh, pass) pair marks a vertex inside,
// one more a vertex outside.
struct screenVertexDef {
  uint32_t tag;
  int32_t x, y, z;
};
static screenVertexDef *screenVertices;
static int screenVertexCount;
static uint32_t screenTag;
static const obj3dDef *screenMesh;
// Vertex indices below it name a vertex of screenMesh with an eye triple and a
// kept place: 0 .. min(vertices, eye triples, kept places) - 1.
static int screenLimit;

// The raster of the pass and its half sides, as every face of the pass finds
// them (passTargetOk 0: no raster to draw into).
static r3dTargetDef passTarget;
static int passTargetOk;
static float passHalfWidth, passHalfHeight;

// A kept table made to hold need zeroed records when it holds fewer; when
// memory runs out it holds none, and nothing is kept.
template <typename T>
static void keepTable(T **table, int *count, int need)
{
  if (need <= *count)
    return;
  coreFree(*table);
  *table = (T *)memCalloc(need, sizeof(T));
  *count = *table ? need : 0;
}

void r3dPassBegin()
{
  passOpen = 1;
  cornerMesh = NULL;
  cornerMaterial = NULL;
  cornerLimit = 0;
  screenMesh = NULL;
  screenLimit = 0;
  passTargetOk = r3dRasterTarget(&passTarget);
  // The clipper's half sides (render3dClipRaster's).
  passHalfWidth = passTargetOk ? (float)(passTarget.width >> 1) : 0;
  passHalfHeight = passTargetOk ? (float)(passTarget.height >> 1) : 0;
}

void r3dPassEnd()
{
  passOpen = 0;
  passTargetOk = 0;
}

void r3dPassFree()
{
  coreFree(cornerColors);
  coreFree(screenVertices);
  cornerColors = NULL;
  screenVertices = NULL;
  cornerColorCount = screenVertexCount = 0;
  passOpen = 0;
  passTargetOk = 0;
}

// The raster target of a face routine: the pass's, or outside a pass the one
// r3dRasterTarget finds.
static inline int faceTarget(r3dTargetDef *t)
{
  if (passOpen) {
    *t = passTarget;
    return passTargetOk;
  }
  return r3dRasterTarget(t);
}

// In a pass, a one-sided triangle whose three corners lie inside the raster
// needs no clip: its corners' x, y and depth go into r3dFixedVertices from the
// kept places, with the corners' colours (r, g, b of each corner, 0..255, in
// 20.12 as the conversion gives whole numbers) when rgb is given, the count
// is set to 3, and 1 is returned.  0 sends the face the general way (whose
// clip leaves the same values for such a face).
static int screenTriangle(const face3dDef *face, const obj3dDef *mesh, const int *rgb = NULL)
{
  if (!passTargetOk || face->nbPoints != 3 || !face->vertexIndexes ||
      (face3dMaterial(face) && face3dMaterial(face)->doubleSided))
    return 0;
  if (mesh != screenMesh) {
    keepTable(&screenVertices, &screenVertexCount, mesh->nbVertices);
    advanceTag(&screenTag, 2, screenVertices, screenVertexCount);
    screenMesh = mesh;
    screenLimit = mesh->vertices ? std::min(std::min(mesh->nbVertices, mesh->nbEyes), screenVertexCount) : 0;
  }
  const int *vi = face->vertexIndexes;
  uint32_t tag = screenTag;
  for (int k = 0; k < 3; k++) {
    if ((unsigned)vi[k] >= (unsigned)screenLimit)
      return 0;
    screenVertexDef *s = &screenVertices[vi[k]];
    if (s->tag - tag > 1) {
      // The clipper's own test and sums.
      const vec3dDef &e = mesh->eyes[vi[k]];
      int inside = r3dInsideRaster(e.x, e.y, e.z, passHalfWidth, passHalfHeight);
      s->tag = inside ? tag : tag + 1;
      if (inside) {
        s->x = r3dFixed(render3dCenterX + e.x);
        s->y = r3dFixed(render3dCenterY - e.y);
        s->z = r3dFixed(e.z);
      }
    }
    if (s->tag != tag)
      return 0;
    // Each record in stores of four words, as the walk reads it (a face sent
    // the general way has its records written anew).
    int32_t *w = &r3dFixedVertices[k].x;
#ifdef __SSE2__
    if (rgb) {
      _mm_storeu_si128((__m128i *)w, _mm_setr_epi32(s->x, s->y, s->z, rgb[3 * k] << 12));
      _mm_storeu_si128((__m128i *)(w + 4), _mm_setr_epi32(rgb[3 * k + 1] << 12, rgb[3 * k + 2] << 12, 0, 0));
    } else {
      _mm_storeu_si128((__m128i *)w, _mm_setr_epi32(s->x, s->y, s->z, 0));
    }
#else
    w[0] = s->x;
    w[1] = s->y;
    w[2] = s->z;
    for (int c = 0; c < 3 && rgb; c++)
      w[3 + c] = rgb[3 * k + c] << 12;
#endif
  }
  render3dVertexCount = 3;
  return 1;
}

// The lit colour of corner k of a face with normals, as r, g, b.
static inline void cornerColor(const rawMaterialDef *mat, const face3dDef *face, const obj3dDef *mesh, int k,
                               int *rgb)
{
  cornerColorDef *c = NULL;
  const vec3dDef *n;
  if (passOpen) {
    if (mesh != cornerMesh || mat != cornerMaterial) {
      keepTable(&cornerColors, &cornerColorCount, mesh->nbNormals);
      advanceTag(&cornerTag, 1, cornerColors, cornerColorCount);
      cornerMesh = mesh;
      cornerMaterial = mat;
      cornerLimit = mesh->normals ? std::min(std::min(mesh->nbNormals, mesh->nbNormEyes), cornerColorCount) : 0;
    }
    int i = face->normalIndexes[k];
    if ((unsigned)i < (unsigned)cornerLimit) {
      // The normal r3dCornerNormal finds for an index inside the normals.
      c = &cornerColors[i];
      if (c->tag == cornerTag) {
        rgb[0] = c->rgb[0];
        rgb[1] = c->rgb[1];
        rgb[2] = c->rgb[2];
        return;
      }
      n = &mesh->normEyes[i];
    } else {
      n = r3dCornerNormal(face, mesh, k, 0);
    }
  } else {
    n = r3dCornerNormal(face, mesh, k, 0);
  }
  render3dLightColor(mat, n, mesh, &rgb[0], &rgb[1], &rgb[2]);
  if (c) {
    c->tag = cornerTag;
    c->rgb[0] = (uint8_t)rgb[0];
    c->rgb[1] = (uint8_t)rgb[1];
    c->rgb[2] = (uint8_t)rgb[2];
  }
}

// The edge walk of a triangle screenTriangle set up, its values in place; the
// stages timed as the general way times them.
template <int NV>
static inline void walkScreen(const int *words, int *lo, int *hi)
{
  r3dFaceBegin();
  r3dStageEnd(RENDER3D_T_CLIP);
  r3dEdgeWalk<NV>(words, lo, hi);
  r3dStageEnd(RENDER3D_T_SCAN);
}

// One constant colour over the clipped polygon, or over the triangle
// screenTriangle set up when screen is 1.
template <int MODE>
static void fillConstant(const r3dTargetDef &t, uint32_t color, int counter, int screen = 0)
{
  int lo, hi;
  if (screen)
    walkScreen<1>(wordsDepth, &lo, &hi);
  else
    walk<1>(wordsDepth, &lo, &hi);
  fillSpans<1, MODE>(t, lo, hi, wordsDepth, shadeConstant{color});
  r3dStageEnd(counter);
}

// Vertex setup and clipping of a routine without attributes; 0 when there is
// nothing to draw.
static int prepareFace(face3dDef *face, obj3dDef *mesh, r3dTargetDef *t)
{
  if (!r3dRasterTarget(t) || !r3dSetupCorners(face, mesh))
    return 0;
  r3dFaceBegin();
  render3dClipRaster(0);
  if (render3dVertexCount < 3)
    return 0;
  r3dFacingOrder(face);
  return 1;
}

// ---- Routines without texture ----------------------------------------------------------

int draw3dRasterNoShading(face3dDef *face, obj3dDef *mesh)
{
  r3dTargetDef t;
  if (!prepareFace(face, mesh, &t))
    return 0;
  const uint8_t *d = face3dMaterialOrDefault(face)->diffuse;
  fillConstant<SPAN_CLOSED>(t, (uint32_t)d[0] << 16 | (uint32_t)d[1] << 8 | d[2], RENDER3D_T_FLAT);
  return 0;
}

int draw3dRasterFlat(face3dDef *face, obj3dDef *mesh)
{
  r3dTargetDef t;
  int screen = faceTarget(&t) && screenTriangle(face, mesh);
  if (!screen && !prepareFace(face, mesh, &t))
    return 0;
  uint32_t color = render3dLightColorRgb(face3dMaterialOrDefault(face), &r3dFrame(face, mesh)->eye, mesh);
  fillConstant<SPAN_MIN_ONE>(t, color, RENDER3D_T_FLAT, screen);
  return 0;
}

int draw3dRasterSilhouette(face3dDef *face, obj3dDef *mesh)
{
  r3dTargetDef t;
  if (!prepareFace(face, mesh, &t))
    return 0;
  fillConstant<SPAN_MIN_ONE>(t, render3dFillColor, RENDER3D_T_FLAT);
  return 0;
}

int draw3dRasterColor(face3dDef *face, obj3dDef *mesh)
{
  r3dTargetDef t;
  if (!prepareFace(face, mesh, &t))
    return 0;
  rawMaterialDef m = *face3dMaterialOrDefault(face);
  int r, g, b;
  colorIndexToComponents(face->colorIndex, &r, &g, &b);
  m.diffuse[0] = (uint8_t)r;
  m.diffuse[1] = (uint8_t)g;
  m.diffuse[2] = (uint8_t)b;
  m.specular[0] = m.specular[1] = m.specular[2] = 0;
  uint32_t color = render3dLightColorRgb(&m, &r3dFrame(face, mesh)->eye, mesh);
  int lo, hi;
  walk<1>(wordsDepth, &lo, &hi);
  fillSpans<1, SPAN_MIN_ONE>(t, lo, hi, wordsDepth, shadeConstant{color});
  // The face's own outline, from the last corner round to the last.
  int n = face->nbPoints;
  for (int k = 0; k < n; k++) {
    segmentDef s;
    memset(&s, 0, sizeof s);
    s.vertex0 = face->vertexIndexes[k == 0 ? n - 1 : k - 1];
    s.vertex1 = face->vertexIndexes[k];
    draw3dEdgeRaster(&s, mesh, render3dEdgeColor);
  }
  r3dStageEnd(RENDER3D_T_FLAT);
  return 0;
}

int draw3dRasterPhong(face3dDef *face, obj3dDef *mesh)
{
  if (!face->normalIndexes || !mesh->normals || mesh->nbNormals <= 0)
    return draw3dRasterFlat(face, mesh);
  r3dTargetDef t;
  if (!faceTarget(&t))
    return 0;
  const rawMaterialDef *mat = face3dMaterialOrDefault(face);
  int screen = 0;
  if (face->nbPoints == 3) {
    // A triangle's colours first: on screen they go in with the corners.
    int rgb[9];
    for (int k = 0; k < 3; k++)
      cornerColor(mat, face, mesh, k, rgb + 3 * k);
    screen = screenTriangle(face, mesh, rgb);
    if (!screen) {
      if (!r3dSetupCorners(face, mesh))
        return 0;
      for (int k = 0; k < 3; k++)
        for (int c = 0; c < 3; c++)
          render3dVertices[k].a[c] = (float)rgb[3 * k + c];
    }
  } else {
    if (!r3dSetupCorners(face, mesh))
      return 0;
    for (int k = 0; k < face->nbPoints; k++) {
      int rgb[3];
      cornerColor(mat, face, mesh, k, rgb);
      for (int c = 0; c < 3; c++)
        render3dVertices[k].a[c] = (float)rgb[c];
    }
  }
  int lo, hi;
  if (screen) {
    walkScreen<4>(wordsPhong, &lo, &hi);
  } else {
    r3dFaceBegin();
    render3dClipRaster(3);
    if (render3dVertexCount < 3)
      return 0;
    r3dFacingOrder(face);
    walk<4>(wordsPhong, &lo, &hi);
  }
  fillSpans<4, SPAN_OPEN>(t, lo, hi, wordsPhong, shadePhong());
  r3dStageEnd(RENDER3D_T_GOURAUD);
  return 0;
}

// ---- Textures ---------------------------------------------------------------------------

// The level the texture routines draw from, with its gloss level when there
// is one of the same size.
struct texLevelDef {
  const uint32_t *pixels;
  int width, height;
  int32_t width4, height4;   // sides in 20.12
  const uint8_t *gloss;      // NULL without a matching gloss level
  int level;
};

// Fills lvl with the level's pixels; 0 when the level is missing.
static int useLevel(const midmapDef *m, int level, const face3dDef *face, const obj3dDef *mesh, texLevelDef *lvl)
{
  while (level > 0 && !m->rasters[level])
    level--;
  const rasterDef *r = m->rasters[level];
  if (!r || !r->pixels || r->width < 1 || r->height < 1)
    return 0;
  lvl->pixels = r->pixels;
  lvl->width = r->width;
  lvl->height = r->height;
  lvl->width4 = r->width << 12;
  lvl->height4 = r->height << 12;
  lvl->level = level;
  lvl->gloss = NULL;
  int g = face3dGlossIndex(face);
  if (g >= 0 && g < mesh->nbTextures && mesh->textures && mesh->textures[g]) {
    const midmapDef *gm = mesh->textures[g];
    if (gm->kind == MIDMAP_GREY && gm->greys && level < gm->nbLevels && gm->greys[level]) {
      const morasterDef *gl = gm->greys[level];
      if (gl->pixels && gl->width == r->width && gl->height == r->height)
        lvl->gloss = gl->pixels;
    }
  }
  return 1;
}

static inline int texelIndex(const texLevelDef &l, int32_t u, int32_t v)
{
  return (r3dWrap(v, l.height4) >> 12) * l.width + (r3dWrap(u, l.width4) >> 12);
}

// The state of one textured face between its set-up and its spans.
struct texFaceDef {
  const midmapDef *pyramid;
  r3dTargetDef target;
  texLevelDef level;
  int lo, hi;
};

// Texture vertex setup: the corners with their u, v (the textured Phong
// routine adds its two levels).  -1 when the face has no usable pyramid (the
// caller draws it flat), 0 when there is nothing to draw, 1 when set up.
static int startTexture(face3dDef *face, obj3dDef *mesh, texFaceDef *x)
{
  x->pyramid = r3dFacePyramid(face, mesh, MIDMAP_RASTER);
  if (!x->pyramid)
    return -1;
  if (!r3dRasterTarget(&x->target) || !r3dSetupCorners(face, mesh))
    return 0;
  r3dSetupTexturePos(face);
  return 1;
}

// Clips a textured polygon whose corners are set up, chooses its level and
// walks it with u and v shifted by the level; 0 when nothing is drawn.
template <int NV>
static int clipTexture(int sameExtents, const face3dDef *face, const obj3dDef *mesh, const int *words,
                       texFaceDef *x)
{
  r3dFaceBegin();
  render3dClipRaster(NV - 1);
  if (render3dVertexCount < 3)
    return 0;
  r3dFacingOrder(face);
  if (!useLevel(x->pyramid, r3dChooseLevel(x->pyramid->nbLevels, sameExtents), face, mesh, &x->level))
    return 0;
  r3dToFixed(NV - 1);
  for (int i = 0; i < render3dVertexCount; i++) {
    r3dFixedVertices[i].v[1] >>= x->level.level;
    r3dFixedVertices[i].v[2] >>= x->level.level;
  }
  r3dEdgeWalk<NV>(words, &x->lo, &x->hi);
  r3dStageEnd(RENDER3D_T_SCAN);
  return 1;
}

// Set-up and clipping of the routines with u and v only; 1 when spans follow,
// otherwise the face was drawn flat or has nothing to draw.
static int prepareTexture(face3dDef *face, obj3dDef *mesh, int sameExtents, texFaceDef *x)
{
  int s = startTexture(face, mesh, x);
  if (s < 0) {
    draw3dRasterFlat(face, mesh);
    return 0;
  }
  return s && clipTexture<3>(sameExtents, face, mesh, wordsTexture, x);
}

int draw3dRasterTexture(face3dDef *face, obj3dDef *mesh)
{
  texFaceDef x;
  if (!prepareTexture(face, mesh, 1, &x))
    return 0;
  const texLevelDef &l = x.level;
  fillSpans<3, SPAN_CLOSED>(x.target, x.lo, x.hi, wordsTexture, [&l](const int32_t *v, uint32_t *c) {
    *c = l.pixels[texelIndex(l, v[1], v[2])];
    return true;
  });
  r3dStageEnd(RENDER3D_T_TEXTURE);
  return 0;
}

int draw3dRasterTransparent(face3dDef *face, obj3dDef *mesh)
{
  texFaceDef x;
  if (!prepareTexture(face, mesh, 0, &x))
    return 0;
  const texLevelDef &l = x.level;
  fillSpans<3, SPAN_CLOSED>(x.target, x.lo, x.hi, wordsTexture, [&l](const int32_t *v, uint32_t *c) {
    *c = l.pixels[texelIndex(l, v[1], v[2])];
    return *c != RASTER_TRANSPARENT;
  });
  r3dStageEnd(RENDER3D_T_TEXTURE);
  return 0;
}

int draw3dRasterTextureFlat(face3dDef *face, obj3dDef *mesh)
{
  texFaceDef x;
  if (!prepareTexture(face, mesh, 1, &x))
    return 0;
  const rawMaterialDef *mat = face3dMaterialOrDefault(face);
  render3dLightTerms(mat, &r3dFrame(face, mesh)->eye, mesh);
  const texLevelDef &l = x.level;
  fillSpans<3, SPAN_CLOSED>(x.target, x.lo, x.hi, wordsTexture, [&l, mat](const int32_t *v, uint32_t *c) {
    int i = texelIndex(l, v[1], v[2]);
    *c = l.gloss ? render3dTexelLitGloss(mat, l.pixels[i], l.gloss[i]) : render3dTexelLit(mat, l.pixels[i]);
    return true;
  });
  r3dStageEnd(RENDER3D_T_TEXTURE);
  return 0;
}

int draw3dRasterTexturePhong(face3dDef *face, obj3dDef *mesh)
{
  if (!face->normalIndexes || !mesh->normals || mesh->nbNormals <= 0)
    return draw3dRasterTextureFlat(face, mesh);
  texFaceDef x;
  int s = startTexture(face, mesh, &x);
  if (s < 0)
    return draw3dRasterFlat(face, mesh);
  if (!s)
    return 0;
  const rawMaterialDef *mat = face3dMaterialOrDefault(face);
  for (int k = 0; k < face->nbPoints; k++) {
    int d, sp;
    render3dLightTermsOut(mat, r3dCornerNormal(face, mesh, k, 1), mesh, &d, &sp);
    render3dVertices[k].a[2] = (float)d;
    render3dVertices[k].a[3] = (float)sp;
  }
  if (!clipTexture<5>(1, face, mesh, wordsTexturePhong, &x))
    return 0;
  const texLevelDef &l = x.level;
  fillSpans<5, SPAN_CLOSED>(x.target, x.lo, x.hi, wordsTexturePhong, [&l, mat](const int32_t *v, uint32_t *c) {
    int i = texelIndex(l, v[1], v[2]), sp = v[4] >> 12;
    *c = render3dTexelLitLevels(mat, l.pixels[i], v[3] >> 12, l.gloss ? (sp * l.gloss[i]) >> 8 : sp);
    return true;
  });
  r3dStageEnd(RENDER3D_T_TEXTURE);
  return 0;
}

// ---- Cartoon and edge line ------------------------------------------------------------------

int draw3dRasterCartoon(face3dDef *face, obj3dDef *mesh)
{
  r3dTargetDef t;
  if (!r3dRasterTarget(&t) || !r3dSetupCorners(face, mesh))
    return 0;
  const rawMaterialDef *mat = face3dMaterialOrDefault(face);
  for (int k = 0; k < face->nbPoints; k++) {
    const vec3dDef *n = r3dCornerNormal(face, mesh, k, 0);
    int d, s;
    render3dLightTermsOut(mat, n ? n : &r3dFrame(face, mesh)->eye, mesh, &d, &s);
    render3dVertices[k].a[0] = (float)d;
    render3dVertices[k].a[1] = (float)s;
  }
  r3dFaceBegin();
  render3dClipRaster(2);
  if (render3dVertexCount < 3)
    return 0;
  r3dFacingOrder(face);
  const uint8_t *df = mat->diffuse;
  uint32_t base = (uint32_t)df[0] << 16 | (uint32_t)df[1] << 8 | df[2];
  // The three tones, chosen per pixel by the two thresholds.
  const uint32_t tones[3] = {render3dCartoonColor(mat, base, 0, 0), render3dCartoonColor(mat, base, 255, 0),
                             render3dCartoonColor(mat, base, 0, 255)};
  int lo, hi;
  walk<3>(wordsCartoon, &lo, &hi);
  fillSpans<3, SPAN_CLOSED>(t, lo, hi, wordsCartoon, [&tones](const int32_t *v, uint32_t *c) {
    *c = v[2] >= 0x81000 ? tones[2] : v[1] >= 0xad000 ? tones[1] : tones[0];
    return true;
  });
  r3dStageEnd(RENDER3D_T_FLAT);
  return 0;
}

int draw3dEdgeRaster(const segmentDef *edge, obj3dDef *mesh, uint32_t color)
{
  r3dTargetDef t;
  if (!edge || !r3dRasterTarget(&t) || render3dVertexCapacity < 3 || !mesh->vertices)
    return 0;
  int a = edge->vertex0, b = edge->vertex1;
  if ((unsigned)a >= (unsigned)mesh->nbVertices || (unsigned)b >= (unsigned)mesh->nbVertices || a >= mesh->nbEyes ||
      b >= mesh->nbEyes)
    return 0;
  const vec3dDef &ea = mesh->eyes[a], &eb = mesh->eyes[b];
  render3dVertexDef *v = render3dVertices;
  v[0].x = v[2].x = ea.x;
  v[0].y = v[2].y = ea.y;
  v[0].z = v[2].z = ea.z - 0.1f;
  v[1].x = eb.x;
  v[1].y = eb.y;
  v[1].z = eb.z - 0.1f;
  render3dVertexCount = 3;
  // The line is not timed: keep the clipper from charging the face's clock.
  int timed = r3dTimedFace;
  r3dTimedFace = 0;
  r3dClipKeep(0, (float)(t.width >> 1), (float)(t.height >> 1), 2);
  r3dTimedFace = timed;
  if (render3dVertexCount < 2)
    return 0;
  int32_t x0 = r3dFixed(v[0].x), y0 = r3dFixed(v[0].y), z0 = r3dFixed(v[0].z);
  int32_t x1 = r3dFixed(v[1].x), y1 = r3dFixed(v[1].y), z1 = r3dFixed(v[1].z);
  int dx = (x1 >> 12) - (x0 >> 12), dy = (y1 >> 12) - (y0 >> 12);
  if (dx == 0 && dy == 0)
    return 0;
  int steep = (dy < 0 ? -dy : dy) > (dx < 0 ? -dx : dx);
  // Walk from the upper (steep) or left (shallow) end, one pixel per row or column.
  if (steep ? dy < 0 : dx < 0) {
    int32_t tx = x0, ty = y0, tz = z0;
    x0 = x1, y0 = y1, z0 = z1;
    x1 = tx, y1 = ty, z1 = tz;
    dx = -dx;
    dy = -dy;
  }
  int count = steep ? dy : dx;
  int32_t s = steep ? r3dStep(x0, x1, count) : r3dStep(y0, y1, count);
  int32_t sz = r3dStep(z0, z1, count);
  int32_t p = steep ? x0 : y0, z = z0;
  int start = steep ? y0 >> 12 : x0 >> 12;
  for (int i = 0;; i++) {
    int col = steep ? p >> 12 : start + i, row = steep ? start + i : p >> 12;
    if ((unsigned)col < (unsigned)t.width && (unsigned)row < (unsigned)t.height) {
      int64_t k = (int64_t)row * t.width + col;
      if (z <= t.depth[k]) {
        t.depth[k] = z;
        t.pixels[k] = color;
      }
    }
    if (i == count)
      break;
    p += s;
    z += sz;
  }
  return 0;
}
