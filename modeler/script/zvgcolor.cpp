// Colour, drawing and image builtins.
#include "zvgcolor.h"

#include <stdint.h>
#include <stdio.h>

#include "dbgprint.h"
#include "draw.h"
#include "graphobj.h"
#include "raster.h"
#include "tables.h"
#include "zvgraster.h"
#include "zvsdecl.h"
#include "zvstring.h"

namespace {

// All bits set, so it lies outside the 0..0xFFFFFF range of packed colours and cannot be confused
// with white. Transparency is all or nothing: a colour is either this value or a plain rgb.
const int32_t TRANSPARENT = -1;

// Argument i as a float. Script arguments arrive as 32-bit words, so a float has to go through
// vmFloatFromWord; a cast of a[i] would convert the integer value instead.
float fa(const int32_t *a, int i) { return vmFloatFromWord(a[i]); }

// Shift is 16 for red, 8 for green, 0 for blue: 0x336699 with shift 8 gives 0x66, that is 102. The
// transparent value is tested first, since its bits would otherwise read as 255 in each channel.
int32_t channel(int32_t rgb, int shift) { return rgb == TRANSPARENT ? 0 : (rgb >> shift) & 0xFF; }

// A channel value limited to 0..255; NaN counts as 0.
int32_t clampChannel(double v)
{
  // Written as a negated comparison because NaN fails every comparison; v <= 0 would let it
  // through to the cast, which is undefined for NaN.
  if (!(v > 0))
    return 0;
  // The cast truncates, it does not round: 127.5 becomes 127.
  return v > 255 ? 255 : (int32_t)v;
}

int32_t cNew(scriptContextDef *, const int32_t *) { return 0; }
// Serves both rgbColorToInt and intToRgbColor: a colour is already held as an integer word, so the
// conversion changes only the type the script sees. No range check is made on the integer.
int32_t cSame(scriptContextDef *, const int32_t *a) { return a[0]; }
int32_t cGetRed(scriptContextDef *, const int32_t *a) { return channel(a[0], 16); }
int32_t cGetGreen(scriptContextDef *, const int32_t *a) { return channel(a[0], 8); }
int32_t cGetBlue(scriptContextDef *, const int32_t *a) { return channel(a[0], 0); }
// The float getters map 0..255 onto 0.0..1.0, so 51 gives 0.2. The result goes back as a word
// through vmWordFromFloat.
int32_t cGetRedF(scriptContextDef *, const int32_t *a) { return vmWordFromFloat(channel(a[0], 16) / 255.0f); }
int32_t cGetGreenF(scriptContextDef *, const int32_t *a) { return vmWordFromFloat(channel(a[0], 8) / 255.0f); }
int32_t cGetBlueF(scriptContextDef *, const int32_t *a) { return vmWordFromFloat(channel(a[0], 0) / 255.0f); }
int32_t cSetRed(scriptContextDef *, const int32_t *a) { return rgbColorSetChannel(a[0], 16, a[1]); }
int32_t cSetGreen(scriptContextDef *, const int32_t *a) { return rgbColorSetChannel(a[0], 8, a[1]); }
int32_t cSetBlue(scriptContextDef *, const int32_t *a) { return rgbColorSetChannel(a[0], 0, a[1]); }
int32_t cSetRedF(scriptContextDef *, const int32_t *a) { return rgbColorSetChannelFloat(a[0], 16, fa(a, 1)); }
int32_t cSetGreenF(scriptContextDef *, const int32_t *a) { return rgbColorSetChannelFloat(a[0], 8, fa(a, 1)); }
int32_t cSetBlueF(scriptContextDef *, const int32_t *a) { return rgbColorSetChannelFloat(a[0], 0, fa(a, 1)); }
// Alpha here measures transparency: 255 for the transparent colour, 0 for any other.
int32_t cGetAlpha(scriptContextDef *, const int32_t *a) { return a[0] == TRANSPARENT ? 255 : 0; }
// 255.0, not 1.0, for the transparent colour: the float getter keeps the
// integer scale.
int32_t cGetAlphaF(scriptContextDef *, const int32_t *a) { return vmWordFromFloat(a[0] == TRANSPARENT ? 255.0f : 0.0f); }
// There is no partial alpha: 128 and above replaces the whole colour by TRANSPARENT, and its rgb
// is lost. Below 128 the low 24 bits are kept, so making a transparent colour opaque gives
// 0xFFFFFF, white.
int32_t cSetAlpha(scriptContextDef *, const int32_t *a) { return a[1] < 128 ? a[0] & 0xFFFFFF : TRANSPARENT; }
// The comparison is strict, so exactly 0.5 stays opaque, and so does NaN.
int32_t cSetAlphaF(scriptContextDef *, const int32_t *a) { return fa(a, 1) > 0.5f ? TRANSPARENT : a[0] & 0xFFFFFF; }
int32_t cBlend(scriptContextDef *, const int32_t *a) { return rgbColorBlend(a[0], a[1], fa(a, 2)); }

// Printer registered with the rgbColor type in colorDrawDeclare. The result is a static buffer
// that the next call overwrites, and a transparent colour prints as (0, 0, 0).
const char *printColor(const char *label, int value)
{
  static char text[256];
  snprintf(text, sizeof text, "%s = (%d, %d, %d)", label, channel(value, 16), channel(value, 8), channel(value, 0));
  return text;
}

// ---- drawing ----

// The text of a string word, NULL for a null string.
const char *textOf(scriptContextDef *ctx, int32_t word)
{
  scriptStringDef *s = scriptStringOf(ctx, word);
  return s ? s->data : NULL;
}

int32_t dClip(scriptContextDef *, const int32_t *a)
{
  setClipRect(a[0], a[1], a[2], a[3]);
  return 0;
}
int32_t dNoClip(scriptContextDef *, const int32_t *)
{
  // Resetting is the same call with four zeros, so a script that passes four zeros to
  // setClipRectangle gets the same effect.
  setClipRect(0, 0, 0, 0);
  return 0;
}
int32_t dColor(scriptContextDef *, const int32_t *a)
{
  // Scripts hold packed rgb values while setColor takes the index that colorIndexFromRgb finds, so
  // the conversion is done on each call.
  setColor(colorIndexFromRgb((uint32_t)a[0]));
  return 0;
}
int32_t dString(scriptContextDef *ctx, const int32_t *a)
{
  const char *s = textOf(ctx, a[0]);
  // A null string draws nothing.
  if (s)
    drawString(s, a[1], a[2]);
  return 0;
}
int32_t dStringWidth(scriptContextDef *ctx, const int32_t *a)
{
  // The width stays 0 for a null string. Only the wanted dimension is asked of stringExtent, the
  // other pointer being NULL.
  const char *s = textOf(ctx, a[0]);
  int w = 0;
  if (s)
    stringExtent(s, &w, NULL);
  return w;
}
int32_t dStringHeight(scriptContextDef *ctx, const int32_t *a)
{
  const char *s = textOf(ctx, a[0]);
  int h = 0;
  if (s)
    stringExtent(s, NULL, &h);
  return h;
}
int32_t dPixel(scriptContextDef *, const int32_t *a)
{
  drawPixel(a[0], a[1]);
  return 0;
}
int32_t dLine(scriptContextDef *, const int32_t *a)
{
  drawLine(a[0], a[1], a[2], a[3]);
  return 0;
}
int32_t dFillRect(scriptContextDef *, const int32_t *a)
{
  drawFillRectangle(a[0], a[1], a[2], a[3]);
  return 0;
}
int32_t dEllipse(scriptContextDef *, const int32_t *a)
{
  drawEllipse(a[0], a[1], a[2], a[3]);
  return 0;
}
int32_t dFillEllipse(scriptContextDef *, const int32_t *a)
{
  drawFillEllipse(a[0], a[1], a[2], a[3]);
  return 0;
}
int32_t dArc(scriptContextDef *, const int32_t *a)
{
  // The last two arguments are the float angles and must be read with fa; the first four are
  // integers.
  drawArcEllipse(a[0], a[1], a[2], a[3], fa(a, 4), fa(a, 5));
  return 0;
}
int32_t dXorLine(scriptContextDef *, const int32_t *a)
{
  drawXorLine(a[0], a[1], a[2], a[3]);
  return 0;
}
int32_t dXorArc(scriptContextDef *, const int32_t *a)
{
  drawXorArcEllipse(a[0], a[1], a[2], a[3], fa(a, 4), fa(a, 5));
  return 0;
}
int32_t dDownBox(scriptContextDef *, const int32_t *a)
{
  drawDownBox(a[0], a[1], a[2], a[3]);
  return 0;
}
int32_t dUpBox(scriptContextDef *, const int32_t *a)
{
  drawUpBox(a[0], a[1], a[2], a[3]);
  return 0;
}

// ---- images ----
// An image handle holds the platform's image id in place of an address: the
// id is what every image call takes, and ids are never reused.

void *imageKey(int id) { return (void *)(intptr_t)id; }

// Turns a fresh image id into the word a script holds, and takes charge of the id. An id of 0 or
// less, a failed creation, becomes the null word.
int32_t imageWord(scriptContextDef *ctx, int id)
{
  if (id <= 0)
    return 0;
  // vmHandleFor gives 0 when the table is full. No script could then name the image, so it is
  // freed at once instead of being leaked.
  int32_t h = vmHandleFor(&ctx->vm, imageKey(id), VM_KIND_IMAGE);
  if (!h)
    freeImage(id);
  return h;
}

// The image id a word names, 0 for null or a bad word (reported).
int imageOf(scriptContextDef *ctx, int32_t word)
{
  // A failed lookup gives NULL, which casts to 0. That is unambiguous because imageWord never
  // makes a handle for id 0.
  return (int)(intptr_t)vmHandleGet(&ctx->vm, word, VM_KIND_IMAGE);
}

int32_t iGet(scriptContextDef *ctx, const int32_t *a) { return imageWord(ctx, getImage(a[0], a[1], a[2], a[3])); }
int32_t iWidth(scriptContextDef *ctx, const int32_t *a)
{
  // Starts at 0 so that the script gets a defined value if imageSize writes nothing.
  int w = 0;
  imageSize(imageOf(ctx, a[0]), &w, NULL);
  return w;
}
int32_t iHeight(scriptContextDef *ctx, const int32_t *a)
{
  int h = 0;
  imageSize(imageOf(ctx, a[0]), NULL, &h);
  return h;
}
int32_t iPut(scriptContextDef *ctx, const int32_t *a)
{
  int id = imageOf(ctx, a[0]);
  if (id)
    putImage(id, a[1], a[2]);
  return 0;
}
int32_t iFree(scriptContextDef *ctx, const int32_t *a)
{
  int id = imageOf(ctx, a[0]);
  if (id) {
    // Every copy of the word in the script goes stale here, so a second zvgImageFree on it is
    // reported and finds id 0 instead of freeing the image twice.
    vmHandleRevoke(&ctx->vm, imageKey(id));
    freeImage(id);
  }
  return 0;
}
int32_t iFromRaster(scriptContextDef *ctx, const int32_t *a)
{
  // The raster is only read through its handle and stays the script's to free; the image is a
  // separate object with its own handle. A null or refused raster word gives a null image.
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  return r ? imageWord(ctx, imageFromRaster(r)) : 0;
}
int32_t iFromRasterQuick(scriptContextDef *ctx, const int32_t *a)
{
  rasterDef *r = zvgRasterOf(ctx, a[0]);
  return r ? imageWord(ctx, imageFromRasterQuick(r)) : 0;
}
int32_t iToRaster(scriptContextDef *ctx, const int32_t *a)
{
  int id = imageOf(ctx, a[0]);
  // The result is a raster handle made by zvgRasterWord, to be freed as a raster, while the image
  // keeps its own handle.
  return id ? zvgRasterWord(ctx, rasterFromImage(id)) : 0;
}

// Each row ties a builtin to the declaration scripts see and its help text. The parameter order in
// the declaration fixes the indices the function reads from a[], and nothing checks the two
// against each other, so change them together.
const scriptFuncRowDef colorRows[] = {
    {cNew, "extern funcdef rgbColor rgbColorNew(void);", "Returns a new rgb color (black)."},
    {cSame, "extern funcdef int rgbColorToInt(rgbColor rgb);", "Returns an integer that represent an rgb color."},
    {cSame, "extern funcdef rgbColor intToRgbColor(int color);", "Returns a rgbColor."},
    {cGetRed, "extern funcdef int rgbColorGetRed(rgbColor rgb);",
     "Returns the red component of an rgb color (0 -> 255)."},
    {cGetRedF, "extern funcdef float rgbColorGetRedFloat(rgbColor rgb);",
     "Returns the red component of an rgb color (0.0 -> 1.0)."},
    {cGetGreen, "extern funcdef int rgbColorGetGreen(rgbColor rgb);",
     "Returns the green component of an rgb color (0 -> 255)."},
    {cGetGreenF, "extern funcdef float rgbColorGetGreenFloat(rgbColor rgb);",
     "Returns the green component of an rgb color (0.0 -> 1.0)."},
    {cGetBlue, "extern funcdef int rgbColorGetBlue(rgbColor rgb);",
     "Returns the blue component of an rgb color (0 -> 255)."},
    {cGetBlueF, "extern funcdef float rgbColorGetBlueFloat(rgbColor rgb);",
     "Returns the blue component of an rgb color (0.0 -> 1.0)."},
    {cSetRed, "extern funcdef rgbColor rgbColorSetRed(rgbColor rgb, int red);",
     "Sets the red component of an rgb color (0 -> 255)."},
    {cSetRedF, "extern funcdef rgbColor rgbColorSetRedFloat(rgbColor rgb, float red);",
     "Sets the red component of an rgb color (0.0 -> 1.0)."},
    {cSetGreen, "extern funcdef rgbColor rgbColorSetGreen(rgbColor rgb, int green);",
     "Sets the green component of an rgb color (0 -> 255)."},
    {cSetGreenF, "extern funcdef rgbColor rgbColorSetGreenFloat(rgbColor rgb,         float green);",
     "Sets the green component of an rgb color (0.0 -> 1.0)."},
    {cSetBlue, "extern funcdef rgbColor rgbColorSetBlue(rgbColor rgb, int blue);",
     "Sets the blue component of an rgb color (0 -> 255)."},
    {cSetBlueF, "extern funcdef rgbColor rgbColorSetBlueFloat(rgbColor rgb,         float blue);",
     "Sets the blue component of an rgb color (0.0 -> 1.0)."},
    {cGetAlpha, "extern funcdef int rgbColorGetAlpha(rgbColor rgb);",
     "Returns the alpha component of an rgb color (0 -> 255)."},
    {cSetAlpha, "extern funcdef rgbColor rgbColorSetAlpha(rgbColor rgb, int alpha);",
     "Sets the alpha component of an rgb color (0 -> 255)."},
    {cGetAlphaF, "extern funcdef float rgbColorGetAlphaFloat(rgbColor rgb);",
     "Returns the alpha component of an rgb color (0.0 -> 1.0)."},
    {cSetAlphaF, "extern funcdef rgbColor rgbColorSetAlphaFloat(rgbColor rgb,         float alpha);",
     "Sets the alpha component of an rgb color (0.0 -> 1.0)."},
    {cBlend, "extern funcdef rgbColor rgbColorBlend(rgbColor rgb1,         rgbColor rgb2, float percent);",
     "Returns a rgb color composed of <i>percent</i> of rgb1 and         (1-percent) of rgb2."},
};

// The four integers are passed on unchanged, and their meaning differs by row: lines and filled
// rectangles take two corners, ellipses a centre and two radii, and the boxes a corner with width
// and height.
const scriptFuncRowDef drawRows[] = {
    {dClip, "extern funcdef void setClipRectangle(int left, int top,         int right, int bottom);",
     "Defines the clip rectangles. No Drawing function will put something outside of this rectangle"},
    {dNoClip, "extern funcdef void resetClipRectangle(void);", "Removes the clip rectangle"},
    {dColor, "extern funcdef void setColor(rgbColor rgb);", "Sets the current drawing color"},
    {dString, "extern funcdef void putString(string str, int x, int y);", "Put a string"},
    {dStringWidth, "extern funcdef int stringWidth(string str);", "Returns the string width, in pixels"},
    {dStringHeight, "extern funcdef int stringHeight(string str);", "Returns the string heights, in pixel"},
    {dPixel, "extern funcdef void putPixel(int x, int y);", "Draws a pixel"},
    {dLine, "extern funcdef void putLine(int x1, int y1, int x2, int y2);", "Draws a line"},
    {dFillRect, "extern funcdef void fillRectangle(int x1, int y1, int x2, int y2);", "Draws a filled rectangle"},
    {dEllipse, "extern funcdef void putEllipse(int xc, int yc, int a, int b);", "Draws an ellipse"},
    {dFillEllipse, "extern funcdef void fillEllipse(int xc, int yc, int a, int b);", "Draws a filled ellipse"},
    {dArc, "extern funcdef void putArcEllipse(int xc, int yc, int a, int b,         float teta1, float teta2);",
     "Draws an arc of ellipse"},
    {dXorLine, "extern funcdef void xorLine(int x1, int y1, int x2, int y2);",
     "Draws a line, XORing the current color with the actual colors"},
    {dXorArc, "extern funcdef void xorArcEllipse(int xc, int yc, int a, int b,         float teta1, float teta2);",
     "Draws an arc of ellipse, XORing the current color with the actual colors"},
    {dDownBox, "extern funcdef void putDownBox(int left, int top,         int width, int height);",
     "Draws a shaded box (borders of a pressed button)"},
    {dUpBox, "extern funcdef void putUpBox(int left, int top,         int width, int height);",
     "Draws a shaded box (borders of a released button)"},
};

const scriptFuncRowDef imageRows[] = {
    {iGet, "extern funcdef zvgImage zvgImageGet(int left, int top,         int right, int bottom);",
     "Returns an image of a part of the current window"},
    {iWidth, "extern funcdef int zvgImageWidth(zvgImage img);", "Returns the width of an image"},
    {iHeight, "extern funcdef int zvgImageHeight(zvgImage img);", "Returns ther height of an images"},
    {iPut, "extern funcdef void zvgImagePut(zvgImage img, int left, int top);", "Draws an image in the current window"},
    {iFree, "extern funcdef void zvgImageFree(zvgImage img);", "Frees an image"},
    {iFromRaster, "extern funcdef zvgImage zvgImageFromRaster(zvgRaster rst);", "Returns an image built from a raster"},
    {iToRaster, "extern funcdef zvgRaster zvgRasterFromImage(zvgImage img);", "Returns aa raster built from an image"},
    {iFromRasterQuick, "extern funcdef zvgImage zvgImageFromRasterQuick(zvgRaster rst);",
     "Returns an image built from a raster, but without taking care of transparencies"},
};

// N is deduced from the array itself, so a row added to a table is declared without a count to
// update. It needs the real array; a pointer to rows would not compile.
template <int N>
void declareRows(scriptContextDef *ctx, const scriptFuncRowDef (&rows)[N])
{
  scriptDeclareFunctions(ctx, rows, N);
}

}  // namespace

int32_t rgbColorSetChannel(int32_t rgb, int shift, int32_t v)
{
  // A transparent colour has no channels to keep, so the result is 0, black, whatever v is.
  if (rgb == TRANSPARENT)
    return 0;
  int32_t c = v < 0 ? 0 : v > 255 ? 255 : v;
  // Clears the target channel and anything above bit 23, then puts in the limited value. With rgb
  // 0x336699, shift 8 and v 300, c is 255, the masked colour is 0x330099 and the result 0x33FF99.
  return (rgb & 0xFFFFFF & ~(0xFF << shift)) | (c << shift);
}

int32_t rgbColorSetChannelFloat(int32_t rgb, int shift, float v)
{
  // Only the upper side is limited here; negative values and NaN pass through the product and
  // become 0 in clampChannel. 0.5 gives 127.5, stored as 127.
  double c = v > 1.0f ? 255.0 : (double)v * 255.0;
  return rgbColorSetChannel(rgb, shift, clampChannel(c));
}

// Percent is a fraction, the weight of rgb1; rgb2 gets the rest. TRANSPARENT is not treated apart:
// its channels read as 255, so it mixes as white, and the result is always an opaque colour.
int32_t rgbColorBlend(int32_t rgb1, int32_t rgb2, float percent)
{
  double p = (double)percent;
  int32_t out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    // Blending 0xFF0000 and 0x0000FF with 0.25 gives red 63.75 and blue 191.25, truncated to
    // 0x3F00BF. A percent outside 0..1 extrapolates past one of the colours, so each channel has
    // to be clamped before it is packed.
    double c = ((rgb1 >> shift) & 0xFF) * p + ((rgb2 >> shift) & 0xFF) * (1.0 - p);
    out |= clampChannel(c) << shift;
  }
  return out;
}

// Registers the types and functions while writing the matching HTML help, so the calls must stay
// in order: each heading opens a BLOCKQUOTE that is closed after its rows.
void colorDrawDeclare(scriptContextDef *ctx)
{
  scriptDocAppend(ctx, "<H2><A NAME=\"zvgui_rgb\"> RGB color Functions</A></H2><BLOCKQUOTE>\n");
  // Declared before colorRows because those declarations use rgbColor by name; drawRows needs it
  // too, for setColor.
  scriptDeclareType(ctx, "extern typedef rgbColor;", "Defines a rgb color", printColor);
  declareRows(ctx, colorRows);
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
  // Placed between two closed sections of the help, and before imageRows, whose declarations name
  // zvgRaster.
  rastersDeclare(ctx);
  scriptDocAppend(ctx,
                  "<H2><A NAME=\"zvgui_draw\"> Raw drawing Functions</A></H2><BLOCKQUOTE>\nAll the drawing functions "
                  "draw on the current window, with the current color, inside the current clipping rectangle (if "
                  "one is defined).\n");
  declareRows(ctx, drawRows);
  scriptDocAppend(ctx, "</BLOCKQUOTE><H2><A NAME=\"zvgui_image\"> Raw Images Functions</A></H2><BLOCKQUOTE>\n");
  // The type comes before the rows that use it. It has no printer, unlike rgbColor.
  scriptDeclareType(ctx, "extern typedef zvgImage;",
                    "Defines an image. An image is an abstract object (dependant of the device), that can be drawn in "
                    "a window",
                    NULL);
  declareRows(ctx, imageRows);
  scriptDocAppend(ctx, "</BLOCKQUOTE>\n");
}
