// Raster builtins.
#include "zvgraster.h"

#include <stdio.h>

#include "dbgprint.h"
#include "imgfile.h"
#include "raster.h"
#include "zvsdecl.h"
#include "zvsiter.h"
#include "zvstring.h"

namespace {

// The text of a string word, NULL for a null or empty string.
const char *pathOf(scriptContextDef *ctx, int32_t word)
{
  // Three cases collapse into NULL here: no string record, a record without data, and data that
  // starts with the terminator. The callers thus need a single test before handing a path to the
  // file code. The pointer is to the string's own bytes, not a copy, so it is for use within the
  // same call.
  scriptStringDef *s = scriptStringOf(ctx, word);
  return s && s->data && s->data[0] ? s->data : NULL;
}

// Whether (x, y) names a pixel of r.
bool inside(const rasterDef *r, int32_t x, int32_t y)
{
  // The null tests come first so that callers may pass the result of zvgRasterOf unchecked.
  // Coordinates count from 0, so in a raster 4 wide x may be 0 to 3, and x = 4 is outside.
  return r && r->pixels && x >= 0 && y >= 0 && x < r->width && y < r->height;
}

int32_t rNew(scriptContextDef *ctx, const int32_t *a)
{
  // The arguments arrive as words in the order of the declaration in rows, here width, height and
  // colour. A NULL from rasterNew passes through zvgRasterWord and reaches the script as a null
  // raster.
  return zvgRasterWord(ctx, rasterNew(a[0], a[1], (uint32_t)a[2]));
}

int32_t rFree(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  // A null raster is ignored, and a word that vmHandleRefuseLent turns down leaves both the raster
  // and its handles as they were. This test has to precede the revoke, which cannot be undone
  // here.
  if (!r || vmHandleRefuseLent(&ctx->vm, a[0]))
    return 0;
  // Every handle of it goes stale first, so no word can reach the memory.
  vmHandleRevoke(&ctx->vm, r);
  rasterFree(r);
  return 0;
}

int32_t rDup(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  // The duplicate gets a word of its own, so the script has to free it separately from the source.
  return r ? zvgRasterWord(ctx, rasterDup(r)) : 0;
}

int32_t rWidth(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  return r ? r->width : 0;
}

int32_t rHeight(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  return r ? r->height : 0;
}

int32_t rLoad(scriptContextDef *ctx, const int32_t *a)
{
  const char *path = pathOf(ctx, a[0]);
  // A null or empty name gives a null raster without calling the loader, the same result as a load
  // that fails.
  return path ? zvgRasterWord(ctx, rasterLoad(path)) : 0;
}

int32_t rSave(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  const char *path = pathOf(ctx, a[1]);
  // The short circuit keeps rasterSave from running unless both the raster and the path are
  // present; either one missing gives 0, like a failed write.
  return r && path && rasterSave(r, path) ? 1 : 0;
}

int32_t rSub(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  return r ? zvgRasterWord(ctx, rasterSub(r, a[1], a[2], a[3], a[4])) : 0;
}

int32_t rScale(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  return r ? zvgRasterWord(ctx, rasterResize(r, a[1], a[2])) : 0;
}

int32_t rSetPixel(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  // A point outside the raster, or a null raster, is silently ignored. Pixels are stored row by
  // row, so in a raster 4 wide the point (1, 2) is index 2 * 4 + 1 = 9. The product is taken in 64
  // bits because a large raster can have more pixels than a 32-bit index can count.
  if (inside(r, a[1], a[2]))
    r->pixels[(int64_t)a[2] * r->width + a[1]] = (uint32_t)a[3];
  return 0;
}

int32_t rGetPixel(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  // Outside the raster the result is 0, which a script cannot tell from a pixel whose stored value
  // is 0.
  return inside(r, a[1], a[2]) ? (int32_t)r->pixels[(int64_t)a[2] * r->width + a[1]] : 0;
}

const char *printRaster(const char *label, int value)
{
  // The text lives in a static buffer that the next call overwrites, so a caller must use or copy
  // it before printing another raster. A long label is cut to fit by snprintf.
  static char text[256];
  scriptContextDef *ctx = scriptPrintContext();
  rasterDef *r = ctx ? (rasterDef *)vmHandlePeek(&ctx->vm, value, VM_KIND_RASTER) : NULL;
  if (!r)
    snprintf(text, sizeof text, "%s = NULL", label);
  else
    snprintf(text, sizeof text, "%s\n  width = %d\n  height = %d", label, r->width, r->height);
  return text;
}

// Each row ties a host function to its script declaration and its documentation. The parameter
// order in the declaration must match the a[] indices the function reads, as nothing here checks
// one against the other.
const scriptFuncRowDef rows[] = {
    {rNew, "extern funcdef zvgRaster zvgRasterNew(int width, int height,         rgbColor rgb);",
     "Creates a new raster, filled with the rgb color"},
    {rFree, "extern funcdef void zvgRasterFree(zvgRaster rst);", "Frees a raster"},
    {rDup, "extern funcdef zvgRaster zvgRasterDup(zvgRaster rst);", "Duplicates a raster"},
    {rWidth, "extern funcdef int zvgRasterGetWidth(zvgRaster rst);", "Returns a raster width"},
    {rHeight, "extern funcdef int zvgRasterGetHeight(zvgRaster rst);", "Returns the raster height"},
    {rLoad, "extern funcdef zvgRaster zvgRasterLoad(string filName);",
     "Reads a raster from a file. The file extention determines the used reader. Returns null if failed."},
    {rSave, "extern funcdef bool zvgRasterSave(zvgRaster rst, string fileName);",
     "Writes a raster to a file. The file extention determines the format. Returns false if failed"},
    {rSub, "extern funcdef zvgRaster zvgRasterSub(zvgRaster rst,          int left, int top, int width, int height);",
     "Returns a part of a raster"},
    {rScale, "extern funcdef zvgRaster zvgRasterScale(zvgRaster rst,          int width, int height);",
     "Scales a raster"},
    {rSetPixel, "extern funcdef void zvgRasterSetPixel(zvgRaster rst,          int x, int y, rgbColor rgb);",
     "Sets a raster pixel color"},
    {rGetPixel, "extern funcdef rgbColor zvgRasterGetPixel(zvgRaster rst,          int x, int y);",
     "Returns a raster pixel color"},
};

}  // namespace

rasterDef *zvgRasterOf(scriptContextDef *ctx, int32_t word)
{
  return (rasterDef *)vmHandleGet(&ctx->vm, word, VM_KIND_RASTER);
}

int32_t zvgRasterWord(scriptContextDef *ctx, rasterDef *r)
{
  if (!r)
    return 0;
  // Once this call is made the raster belongs to the script or, without a handle, is gone, so
  // callers must not use r afterwards.
  int32_t h = vmHandleFor(&ctx->vm, r, VM_KIND_RASTER);
  if (!h)
    rasterFree(r);
  return h;
}

void rastersDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H2><A NAME=\"zvgui_raster\">Raster</A></H2><BLOCKQUOTE>\n");
  // The type is declared ahead of the functions, the list and the dynamic array, since their
  // declarations all name it. The two documentation calls around them open and close the same
  // block.
  scriptDeclareType(ctx, "extern typedef zvgRaster;",
                    "Defines a raster. A raster is a generic image, independent from the drawing device", printRaster);
  scriptDeclareFunctions(ctx, rows, (int)(sizeof rows / sizeof rows[0]));
  scriptDeclareList(ctx, "zvgRaster");
  scriptDeclareDArray(ctx, "zvgRaster");
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
