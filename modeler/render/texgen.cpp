// Procedural texture generators, their face render, sample, window and chunk.
#include "texgen.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actlog.h"
#include "draw.h"
#include "facedraw.h"
#include "graphobj.h"
#include "midmap.h"
#include "moddoc.h"
#include "obj3d.h"
#include "raster.h"
#include "renderhooks.h"
#include "rscale.h"
#include "scenehooks.h"
#include "stddlg.h"
#include "zvmem.h"

// Computes textures by calling a generator function at the 3D position of each texel.
// faceTextureGenerate does the work: it lays a frame in the face's plane, fills a colour raster
// and three grey maps, adds the resulting pyramids to the mesh's texture table and gives the face
// a new texture group. textureGeneratorSample runs the same path on a temporary square, and the
// parameter window shows that sample after each change. Generator records pair a function with its
// parameters; the scene code copies, frees, saves and loads them through the hooks set by
// texGenInstall.
texGenHooksDef texGenHooks;

// ---- Records ---------------------------------------------------------------

textureGeneratorDef *textureGeneratorDup(const textureGeneratorDef *g)
{
  if (!g)
    return NULL;
  textureGeneratorDef *r = (textureGeneratorDef *)memCalloc(1, sizeof *r);
  if (!r)
    return NULL;
  // Name and parameters are duplicated, so either record can be freed on its own; only the
  // function pointer is shared.
  r->name = g->name ? memStrdup(g->name) : NULL;
  r->params = texGenParamsDup(g->params);
  r->generate = g->generate;
  return r;
}

void textureGeneratorFree(textureGeneratorDef *g)
{
  if (!g)
    return;
  if (g->name)
    memFree(g->name);
  texGenParamsFree(g->params);
  memFree(g);
}

textureGeneratorListDef *textureGeneratorListAdd(textureGeneratorListDef *list, textureGeneratorDef *g)
{
  if (!list || !g)
    return list;
  // The array grows by exactly one entry per call, so there is no spare capacity to keep track of.
  textureGeneratorDef **grown = (textureGeneratorDef **)memAlloc((int64_t)(list->count + 1) * sizeof *grown);
  if (!grown) {
    // The list takes ownership of g even when it cannot grow, so the caller must not use or free g
    // after handing it to a list.
    textureGeneratorFree(g);
    return list;
  }
  if (list->count > 0 && list->generators)
    memcpy(grown, list->generators, (size_t)list->count * sizeof *grown);
  if (list->generators)
    memFree(list->generators);
  grown[list->count++] = g;
  list->generators = grown;
  return list;
}

void textureGeneratorListFree(textureGeneratorListDef *list)
{
  if (!list)
    return;
  for (int i = 0; i < list->count; i++)
    textureGeneratorFree(list->generators[i]);
  if (list->generators)
    memFree(list->generators);
  // Only the contents are released. The list record remains the caller's and can be filled again.
  list->generators = NULL;
  list->count = 0;
}

// ---- One face --------------------------------------------------------------

namespace {

// The frame a face is rendered in: U along its longest edge, W across it in
// the plane, N the plane normal; the extent of the projected vertices.
struct faceFrameDef {
  vec3dDef u, w, n;
  float minA, maxA, minB, maxB, minC;
};

// Returns 0 for a face that cannot carry a texture: no points, an index outside the mesh, no edge
// of any length, or an extent that is not finite. fr is only meaningful after a nonzero return.
int faceFrame(const obj3dDef *mesh, const face3dDef *face, faceFrameDef *fr)
{
  int n = face->nbPoints;
  if (n <= 0 || !face->vertexIndexes)
    return 0;
  for (int i = 0; i < n; i++)
    if (face->vertexIndexes[i] < 0 || face->vertexIndexes[i] >= mesh->nbVertices)
      return 0;
  float longest = 0.0f;
  int from = -1, to = -1;
  for (int i = 0; i < n; i++) {
    int j = (i + 1) % n;
    vec3dDef d;
    vec3dSub(&d, &mesh->vertices[face->vertexIndexes[j]], &mesh->vertices[face->vertexIndexes[i]]);
    float len = vec3dLength(&d);
    // Starting from 0 with a strict comparison, edges of zero or NaN length are never picked and
    // the first of equally long edges wins. A face collapsed to a point leaves from at -1.
    if (len > longest) {
      longest = len;
      from = i;
      to = j;
    }
  }
  if (from < 0)
    return 0;
  vec3dSub(&fr->u, &mesh->vertices[face->vertexIndexes[to]], &mesh->vertices[face->vertexIndexes[from]]);
  fr->n = face->norm;
  // Crossing the normal with U gives the in-plane direction at right angles to the longest edge;
  // lengths do not matter yet, as all three axes are normalised next.
  vec3dCross(&fr->w, &fr->n, &fr->u);
  vec3dNormalize(&fr->u);
  vec3dNormalize(&fr->w);
  vec3dNormalize(&fr->n);
  for (int i = 0; i < n; i++) {
    const vec3dDef *v = &mesh->vertices[face->vertexIndexes[i]];
    // Coordinates along the axes measured from the mesh's origin, not from a corner, so that a U +
    // b W + c N gives the vertex back.
    float a = vec3dDot(v, &fr->u), b = vec3dDot(v, &fr->w), c = vec3dDot(v, &fr->n);
    // The first vertex seeds the extents, since the caller passes fr uninitialised.
    if (i == 0 || a < fr->minA)
      fr->minA = a;
    if (i == 0 || a > fr->maxA)
      fr->maxA = a;
    if (i == 0 || b < fr->minB)
      fr->minB = b;
    if (i == 0 || b > fr->maxB)
      fr->maxB = b;
    if (i == 0 || c < fr->minC)
      fr->minC = c;
  }
  // Rejects infinite or NaN extents, which could not be turned into raster sides and texel
  // positions later.
  return isfinite(fr->maxA - fr->minA) && isfinite(fr->maxB - fr->minB) && isfinite(fr->minC);
}

// A density that keeps both raster sides within TEXGEN_MAX_SIDE.
float cappedDensity(int faceIndex, const faceFrameDef *fr, float density)
{
  float extent = fmaxf(fr->maxA - fr->minA, fr->maxB - fr->minB);
  // The 9 is the border rasterSide adds, so a density at the limit still gives a side within the
  // maximum.
  float limit = (float)(TEXGEN_MAX_SIDE - 9);
  if (extent * density <= limit)
    return density;
  // extent cannot be 0 here: 0 times the density would have passed the test above.
  float capped = limit / extent;
  char text[160];
  snprintf(text, sizeof text, "texture generation : face %d needs %g texels a side, density %g lowered to %g",
           faceIndex, (double)(extent * density), (double)density, (double)capped);
  logPrint(text);
  return capped;
}

int rasterSide(float extent, float density)
{
  // Four border texels on each side plus one for the far edge: an extent of 10 at density 4 gives
  // 40 + 9 = 49.
  int side = (int)(extent * density) + 9;
  return side > TEXGEN_MAX_SIDE ? TEXGEN_MAX_SIDE : side;
}

}  // namespace

void faceTextureGenerate(obj3dDef *mesh, int faceIndex, float density, textureGenerateFn generate,
                         valueStructDef *params)
{
  if (!mesh || !generate || faceIndex < 0 || faceIndex >= mesh->nbFaces)
    return;
  // Written as a negated comparison so that NaN also gets the default density.
  if (!(density > 0.0f) || !isfinite(density))
    density = TEXGEN_DEFAULT_DENSITY;
  face3dDef *face = &mesh->faces[faceIndex];
  faceFrameDef fr;
  if (!faceFrame(mesh, face, &fr))
    return;
  density = cappedDensity(faceIndex, &fr, density);
  int width = rasterSide(fr.maxA - fr.minA, density), height = rasterSide(fr.maxB - fr.minB, density);

  rasterDef *color = rasterNew(width, height, 0);
  morasterDef *maps[3] = {morasterNew(width, height, 255), morasterNew(width, height, 255),
                          morasterNew(width, height, 255)};
  int n = face->nbPoints;
  // The face's new texture group, made first: nothing fails once the maps
  // are in the table.
  face3dTexDef *group = (face3dTexDef *)memAlloc(face3dTexBytes(n));
  // Room for the present table plus at most four new pyramids: colour, gloss, bump and alpha.
  midmapDef **textures = (midmapDef **)memAlloc((int64_t)(mesh->nbTextures + 4) * sizeof *textures);
  if (!color || !maps[0] || !maps[1] || !maps[2] || !group || !textures) {
    rasterFree(color);
    for (morasterDef *m : maps)
      morasterFree(m);
    if (group)
      memFree(group);
    memFree(textures);
    return;
  }

  // Cleared once for the whole face, not per texel: a flag the generator sets and does not clear
  // again stays set for the texels after it.
  char flags[3] = {0, 0, 0};
  for (int y = 0; y < height; y++) {
    // Inverse of the corner positions computed at the end: texel 4 lies on the minimum. At density
    // 2, texel 6 is 1 unit further in and texel 0 is 2 units outside, so the border holds
    // generated texels too.
    float b = fr.minB + (float)(y - 4) / density;
    for (int x = 0; x < width; x++) {
      float a = fr.minA + (float)(x - 4) / density;
      // Back from frame coordinates to a point in mesh space. minC puts all texels on one plane,
      // even when the face's vertices are not quite coplanar.
      vec3dDef p = {a * fr.u.x + b * fr.w.x + fr.minC * fr.n.x, a * fr.u.y + b * fr.w.y + fr.minC * fr.n.y,
                    a * fr.u.z + b * fr.w.z + fr.minC * fr.n.z};
      int rgb = 0;
      // Renewed for each texel, so a generator that leaves a value alone gets 255, 128 or 0 rather
      // than its neighbour's value.
      uint8_t values[3] = {255, 128, 0};
      generate(&p, &face->norm, params, &rgb, &flags[0], &values[0], &flags[1], &values[1], &flags[2],
               &values[2]);
      int64_t at = (int64_t)y * width + x;
      color->pixels[at] = (uint32_t)rgb & 0xFFFFFF;
      for (int k = 0; k < 3; k++)
        maps[k]->pixels[at] = values[k];
    }
  }

  // The maps the last texel reported, in the order gloss, bump, alpha.
  midmapDef *made[4] = {midmapNew(color, MIDMAP_RASTER), NULL, NULL, NULL};
  int count = 1, ok = made[0] != NULL;
  rasterFree(color);
  int index[3] = {-1, -1, -1};
  for (int k = 0; k < 3; k++) {
    if (flags[k] && ok) {
      made[count] = midmapNewGrey(maps[k]);
      ok = made[count] != NULL;
      // Place the pyramid will have in the enlarged table. With 5 textures already there, colour
      // takes 5 and the first reported map 6; a map not reported keeps -1 and uses no slot.
      index[k] = mesh->nbTextures + count;
      count++;
    }
    morasterFree(maps[k]);
  }
  // The mesh and the face have not been touched yet, so a failed pyramid leaves both as they were.
  if (!ok) {
    for (midmapDef *m : made)
      midmapFree(m);
    memFree(group);
    memFree(textures);
    return;
  }

  // Existing entries keep their indexes, which other faces may use. Textures this face used before
  // also stay in the table.
  if (mesh->nbTextures > 0 && mesh->textures)
    memcpy(textures, mesh->textures, (size_t)mesh->nbTextures * sizeof *textures);
  for (int k = 0; k < count; k++)
    textures[mesh->nbTextures + k] = made[k];
  memFree(mesh->textures);
  mesh->textures = textures;
  int first = mesh->nbTextures;
  mesh->nbTextures += count;

  const int faceMaps[FACE3D_MAPS] = {first, index[0], index[1], index[2]};
  memcpy(group->maps, faceMaps, sizeof faceMaps);  // first >= 0: the texels count
  int(*positions)[2] = face3dTexels(group);
  for (int i = 0; i < n; i++) {
    const vec3dDef *v = &mesh->vertices[face->vertexIndexes[i]];
    // The corner at the minimum lands on texel 4, and one 3 units along at density 2 on 3 * 2 + 4
    // = 10, matching the border used when the texels were generated.
    positions[i][0] = (int)((vec3dDot(v, &fr.u) - fr.minA) * density) + 4;
    positions[i][1] = (int)((vec3dDot(v, &fr.w) - fr.minB) * density) + 4;
  }
  // The group passes to the face here, so it is not freed on this path.
  face3dTexSet(face, group);
  face->drawFunc = draw3dFaceTextureRaster;
}

rasterDef *textureGeneratorSample(float density, textureGenerateFn generate, valueStructDef *params)
{
  if (!(density > 0.0f) || !isfinite(density))
    density = TEXGEN_DEFAULT_DENSITY;
  obj3dDef *mesh = obj3dNew();
  if (!mesh)
    return NULL;
  // The square's side is 100 / density, so the sample has about 100 texels a side plus the border
  // whatever the density. A higher density shows a smaller piece of the pattern in finer detail.
  float h = 50.0f / density;
  const float corners[4][2] = {{h, h}, {-h, h}, {-h, -h}, {h, -h}};
  mesh->vertices = (vertex3dDef *)memCalloc(4, sizeof(vertex3dDef));
  mesh->faces = face3dArrayNew(1);
  int *points = (int *)memAlloc(4 * sizeof(int));
  rasterDef *sample = NULL;
  if (mesh->vertices && mesh->faces && points) {
    // The counts are set only once all the arrays exist, so after a failed allocation the mesh is
    // still freed as an empty one.
    mesh->nbVertices = 4;
    mesh->nbFaces = 1;
    for (int i = 0; i < 4; i++) {
      mesh->vertices[i].x = corners[i][0];
      mesh->vertices[i].y = corners[i][1];
      points[i] = i;
    }
    mesh->faces[0].nbPoints = 4;
    mesh->faces[0].vertexIndexes = points;
    // The face owns the index array now; clearing the pointer keeps the memFree below from freeing
    // it a second time.
    points = NULL;
    mesh->faces[0].norm = vec3dDef{0.0f, 0.0f, 1.0f};
    faceTextureGenerate(mesh, 0, density, generate, params);
    // A negative index means faceTextureGenerate gave up, and the sample stays NULL.
    if (face3dTextureIndex(&mesh->faces[0]) >= 0)
      sample = midmapToRaster(mesh->textures[face3dTextureIndex(&mesh->faces[0])]);
  }
  memFree(points);
  for (int i = 0; i < mesh->nbTextures; i++)
    midmapFree(mesh->textures[i]);
  obj3dFree(mesh);
  // The sample's texels were the whole work: a texture script's errors are
  // told now.
  renderReportScriptErrors();
  return sample;
}

// ---- The parameter window ----------------------------------------------------

namespace {

const int PREVIEW_SIDE = 100;

graphObjDef sampleLabel, sampleImage, densityLabel, densityField;
// The generator whose window is open, else NULL. It gives the refresh its function and also blocks
// a second textureGeneratorEdit.
textureGeneratorDef *edited;

void redrawSample()
{
  // Before the widget belongs to an open window there is nothing to draw on; the new raster is
  // then shown by the first paint.
  if (sampleImage.window && *sampleImage.window)
    graphObjDraw(&sampleImage);
}

int densityChanged(graphObjDef *)
{
  if (edited)
    textureGeneratorEditRefresh(edited->params);
  return 1;
}

}  // namespace

// Called after parameter changes by texGenParamsEdit and after density changes by densityChanged.
// The parameters are prepared even when no generator is being edited.
void textureGeneratorEditRefresh(valueStructDef *params)
{
  texGenPrepare(params);
  if (!edited)
    return;
  rasterDef *sample = textureGeneratorSample(densityField.floatSpin.value, edited->generate, params);
  // The width serves for both sides because the preview is square; scaling hides the sample's
  // border and its exact size.
  rasterDef *scaled = sample ? rasterScale(sample, sampleImage.width, sampleImage.width) : NULL;
  rasterFree(sample);
  // When sampling or scaling fails, the previous picture stays up.
  if (!scaled)
    return;
  rasterFree(sampleImage.picture.raster);
  sampleImage.picture.raster = scaled;
  redrawSample();
}

// Returns the chosen density after "Ok" and 0 otherwise, also when g is NULL or another edit is
// running. As the spin's minimum is 1, callers can take 0 as "not accepted".
float textureGeneratorEdit(textureGeneratorDef *g, float density)
{
  if (!g || edited)
    return 0.0f;
  if (!(density > 0.0f))
    density = TEXGEN_DEFAULT_DENSITY;
  stdDialogLabel(&sampleLabel, "sample :", 20, 5);
  stdDialogWidget(&sampleImage, GO_PICTURE, 20, 30, PREVIEW_SIDE, PREVIEW_SIDE);
  // A blank picture to show until the first refresh replaces it.
  sampleImage.picture.raster = rasterNew(PREVIEW_SIDE, PREVIEW_SIDE, 0);
  stdDialogLabel(&densityLabel, "Textures density :", 130, 30);
  stdDialogWidget(&densityField, GO_FLOAT_SPIN, 130, 50, 80, 18);
  densityField.floatSpin.value = density;
  densityField.floatSpin.step = 1.0f;
  densityField.floatSpin.bounds = 2;
  densityField.floatSpin.min = 1.0f;
  densityField.floatSpin.editable = 1;
  densityField.floatSpin.reformat = 1;
  densityField.floatSpin.callback = densityChanged;
  listDef *extra = NULL;
  listAppend(&extra, &sampleLabel);
  listAppend(&extra, &sampleImage);
  listAppend(&extra, &densityLabel);
  listAppend(&extra, &densityField);
  // Set before the dialog runs, since the refresh callback samples through it, and cleared
  // afterwards so that the window can be opened again.
  edited = g;
  int ok = texGenParamsEdit(g->name, g->params, extra, textureGeneratorEditRefresh);
  edited = NULL;
  // The list only links the static widgets; the preview raster is owned here and freed separately.
  listFree(&extra);
  rasterFree(sampleImage.picture.raster);
  sampleImage.picture.raster = NULL;
  return ok ? densityField.floatSpin.value : 0.0f;
}

// ---- "txtgendp" ----------------------------------------------------------------

static int ownerState(const textureGeneratorDef *g)
{
  return g ? texGenOwnerState(g->params) : 0;
}

int textureGeneratorIsSaved(const textureGeneratorDef *g) { return ownerState(g) == 2; }

int textureGeneratorChunkSize(const textureGeneratorDef *g)
{
  // A size of 0 stands for "cannot be written", also when either part reports a negative size;
  // textureGeneratorChunkWrite then fails before writing anything.
  if (!g)
    return 0;
  int params = texGenParamsChunkSize(g->params), owner = texGenOwnerChunkSize(g->params);
  if (params < 0 || owner < 0)
    return 0;
  return params + owner + stringChunkSize(g->name) + 36;
}

int textureGeneratorChunkWrite(FILE *f, const textureGeneratorDef *g)
{
  int size = textureGeneratorChunkSize(g);
  // The parts written must be those counted in textureGeneratorChunkSize, or the length in the
  // header would not match. The chain stops at the first failure.
  return size > 0 && chunkWriteHeader(f, "txtgendp", size) && texGenParamsChunkWrite(f, g->params) &&
         texGenOwnerChunkWrite(f, g->params) && stringChunkWrite(f, g->name);
}

// Leaves a zeroed record but does not free it, since the record belongs to the caller of
// textureGeneratorChunkRead.
static void generatorEmpty(textureGeneratorDef *g)
{
  if (g->name)
    memFree(g->name);
  texGenParamsFree(g->params);
  memset(g, 0, sizeof *g);
}

int textureGeneratorChunkRead(FILE *f, chunkHeaderDef *h, textureGeneratorDef *g)
{
  chunkReaderDef kids = chunkReaderOf(f, h->length);
  chunkHeaderDef sub;
  int ok = 1;
  while (ok && chunkNext(&kids, &sub)) {
    if (chunkIs(&sub, "string  ")) {
      char *name = NULL;
      ok = stringChunkRead(f, &sub, &name);
      if (ok) {
        // A repeated chunk replaces the earlier value, so the last name wins; the parameters below
        // follow the same rule.
        if (g->name)
          memFree(g->name);
        g->name = name;
      }
    } else if (chunkIs(&sub, "strucval")) {
      valueStructDef *vs = NULL;
      ok = texGenParamsChunkRead(f, &sub, &vs);
      if (ok && vs) {
        texGenParamsFree(g->params);
        g->params = vs;
      }
    } else if (chunkIs(&sub, "moscript")) {
      ok = texGenBindScript(f, &sub, g);
    } else {
      // Unknown chunks are stepped over, so extra data does not make the read fail.
      ok = chunkSkip(f, &sub);
    }
  }
  // chunkNext also ends the loop when reading breaks off; kids.failed tells that apart from the
  // normal end.
  if (!ok || kids.failed) {
    generatorEmpty(g);
    return 0;
  }
  // A name counts only with an owner behind the parameters. Dropping it here makes
  // textureGeneratorChunkReadNew treat the generator as absent.
  if (!ownerState(g) && g->name) {
    memFree(g->name);
    g->name = NULL;
  }
  return 1;
}

int textureGeneratorChunkReadNew(FILE *f, chunkHeaderDef *h, textureGeneratorDef **out)
{
  *out = NULL;
  textureGeneratorDef *g = (textureGeneratorDef *)memCalloc(1, sizeof *g);
  // Without memory the chunk is skipped and the read still succeeds with *out NULL, so the rest of
  // the file can be loaded.
  if (!g)
    return chunkSkip(f, h) ? 1 : 0;
  if (!textureGeneratorChunkRead(f, h, g)) {
    // Only the record is left to free, as the failed read has already emptied it.
    memFree(g);
    return 0;
  }
  // A nameless generator is dropped without failing the load: the result is 1 with *out NULL.
  if (!g->name) {
    textureGeneratorFree(g);
    return 1;
  }
  *out = g;
  return 1;
}

// ---- Installation ----------------------------------------------------------------

void texGenInstall()
{
  sceneHooks.textureGeneratorDup = textureGeneratorDup;
  sceneHooks.textureGeneratorFree = textureGeneratorFree;
  sceneHooks.textureGeneratorChunkSize = textureGeneratorChunkSize;
  sceneHooks.textureGeneratorChunkWrite = textureGeneratorChunkWrite;
  // The hook gets the allocating reader, which hands out a new record or NULL, not the one that
  // fills a record given to it.
  sceneHooks.textureGeneratorChunkRead = textureGeneratorChunkReadNew;
  sceneHooks.textureGeneratorIsSaved = textureGeneratorIsSaved;
}

void texGenReset()
{
  // Clears this module's own hooks and ends any edit; the entries texGenInstall put into
  // sceneHooks stay.
  memset(&texGenHooks, 0, sizeof texGenHooks);
  edited = NULL;
}
