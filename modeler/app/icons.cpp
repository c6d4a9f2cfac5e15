// Built-in pictures.  The toolbox's are framed plates, each in a colour of
// its own with a short label in a 5 x 7 letter font, so that each button can
// be told apart before the installation's own icons are loaded over them;
// the top bar's are the installation's pictures (iconart).
#include "icons.h"

#include <stdio.h>
#include <string.h>

#include "iconart.h"
#include "mainwin.h"
#include "raster.h"
#include "resource.h"
#include "zvmem.h"

// 5 x 7 letters, one byte a row, bit 4 leftmost.
static const uint8_t letterRows[26][7] = {
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
};
static const uint8_t digitRows[2][7] = {
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
};

static const uint8_t *glyphOf(char c)
{
  // Only capitals and the digits 2 and 3 have shapes. Other characters give NULL, and drawGlyph
  // then leaves their place blank.
  if (c >= 'A' && c <= 'Z')
    return letterRows[c - 'A'];
  if (c == '2' || c == '3')
    return digitRows[c - '2'];
  return NULL;
}

static void putPixel(rasterDef *r, int x, int y, uint32_t color)
{
  // Clips silently, so a label too wide for its plate loses its outer pixels instead of writing
  // outside the raster.
  if (x >= 0 && y >= 0 && x < r->width && y < r->height)
    r->pixels[y * r->width + x] = color;
}

// Draws c with its top-left corner at (x, y), each font pixel scale x scale.
static void drawGlyph(rasterDef *r, char c, int x, int y, int scale, uint32_t color)
{
  const uint8_t *rows = glyphOf(c);
  if (!rows)
    return;
  for (int j = 0; j < 7; j++)
    for (int i = 0; i < 5; i++)
      if (rows[j] & (0x10 >> i))
        for (int dy = 0; dy < scale; dy++)
          for (int dx = 0; dx < scale; dx++)
            putPixel(r, x + i * scale + dx, y + j * scale + dy, color);
}

// A size x size plate: transparent corners, a dark frame, the fill colour and
// the label centred in white.
static rasterDef *plate(int size, uint32_t fill, const char *label, int scale)
{
  rasterDef *r = rasterNew(size, size, TRANSPARENT_PIXEL);
  if (!r)
    return NULL;
  uint32_t frame = 0x202020;
  // The outermost ring is skipped and stays transparent. On a 32-pixel plate the frame lies on
  // rows and columns 1 and 30 and the fill covers 2 to 29; leaving out the four frame corners
  // rounds the plate.
  for (int y = 1; y < size - 1; y++)
    for (int x = 1; x < size - 1; x++) {
      int corner = (x == 1 || x == size - 2) && (y == 1 || y == size - 2);
      if (corner)
        continue;
      int edge = x == 1 || y == 1 || x == size - 2 || y == size - 2;
      putPixel(r, x, y, edge ? frame : fill);
    }
  int n = (int)strlen(label);
  // Letters are 5 font pixels wide with a gap of one between them. Two letters at scale 2 take 2 *
  // 10 + 2 = 22 pixels, so on a 32-pixel plate they start at x = 5 and x = 17, with y = 9.
  int w = n * 5 * scale + (n - 1) * scale;
  int x = (size - w) / 2, y = (size - 7 * scale) / 2;
  for (int i = 0; i < n; i++)
    drawGlyph(r, label[i], x + i * 6 * scale, y, scale, 0xFFFFFF);
  return r;
}

// Picked by slot number modulo 8, so colours repeat: slots 1 and 9 share one and differ only by
// their labels.
static const uint32_t plateColors[8] = {0x3060C0, 0x30A050, 0xC04030, 0x8040B0,
                                        0xC08020, 0x208890, 0x606060, 0xB03070};

// Label of each slot's built-in image; slots that share an image name the
// slot whose image they show.
static const char *const slotLabels[TOOLBOX_ICON_SLOTS] = {
    "VX", "FC", "OB", "CA", "LI", "BL", "RO", "EX", NULL, "TL", "SF", "SN", "ST", "PY",
    "BP", "PF", "PO", "SP", "EL", "RE", "AN", "KP", "KF", "PL", "NO", "AR", "DF", "MI",
    "PC", "PP", "AV", "SK", "NF", "ED", "MO", "VW", "PJ", "PJ", "CV", "CV", "CV", "FC",
};
// Each target maps to itself, so one lookup is enough and a shared picture is stored under a
// single slot, to be freed once.
static int sharedSlot(int slot)
{
  switch (slot) {
    case 37: return 36;
    case 39:
    case 40: return 38;
    case 41: return 1;
    default: return slot;
  }
}

const char *toolboxIconKeys[TOOLBOX_ICON_SLOTS];
// The pointers are borrowed, either from the rc table or from builtinIcons, and must not be freed
// through this table.
rasterDef *toolboxIcons[TOOLBOX_ICON_SLOTS];

// Runs parallel to slotLabels by slot number, so a change of order has to be made in both; slot 8
// is NULL in each.
static const char *const iconKeyNames[TOOLBOX_ICON_SLOTS] = {
    "tbxVerticesBmp",    "tbxFacesBmp",     "tbxObjectsBmp",     "tbxCamerasBmp",     "tbxLightsBmp",
    "tbxBlobBmp",        "tbxRotateBmp",    "tbxExtrudeBmp",     NULL,                "tbxToolboxBmp",
    "tbxSelFaceBmp",     "tbxSelNormalBmp", "tbxStickFaceBmp",   "tbxPyramidBmp",     "tbxBezierPatchBmp",
    "tbxAddPolyFaceBmp", "tbxAddPolyBmp",   "tbxAddSplineBmp",   "tbxEllipseBmp",     "tbxRectangleBmp",
    "tbxAnimBmp",        "tbxEditPosBmp",   "tbxKeyframeBmp",    "tbxPlayBmp",        "tbxNormalBmp",
    "tbxArchitectureBmp", "tbxDeformBmp",   "tbxMirorBmp",       "tbxPlaneCutBmp",    "tbxPolyCutBmp",
    "tbxAnimSelVtxBmp",  "tbxSkinBmp",      "tbxNewFaceBmp",     "tbxEdgesBmp",       "tbxMorphBmp",
    "tbxViewBmp",        "tbxProjectorBmp", "tbxSelPlaneBmp",    "tbx2dCurveBmp",     "tbx2dCurvePtBmp",
    "tbx3dCurveBmp",     "tbxFacesSelBmp",
};

// Filled on demand. Slots that share a picture stay NULL here, as the plate is kept under the slot
// that sharedSlot names.
static rasterDef *builtinIcons[TOOLBOX_ICON_SLOTS];
static rasterDef *letterStrip;

rasterDef *toolboxBuiltinIcon(int slot)
{
  if (slot < 0 || slot >= TOOLBOX_ICON_SLOTS || !slotLabels[slot])
    return NULL;
  // Slot 39, for example, maps to 38, giving the label "CV" and colour 38 % 8 = 6. If the plate
  // cannot be made the slot stays NULL and the next call tries again.
  int own = sharedSlot(slot);
  if (!builtinIcons[own])
    builtinIcons[own] = plate(TOOLBOX_ICON_SIZE, plateColors[own % 8], slotLabels[own], 2);
  return builtinIcons[own];
}

void toolboxIconsLoad()
{
  for (int k = 0; k < TOOLBOX_ICON_SLOTS; k++) {
    toolboxIconKeys[k] = iconKeyNames[k];
    toolboxIcons[k] = NULL;
    if (!iconKeyNames[k])
      continue;
    // The longest key, "tbxArchitectureBmp", has 18 characters and needs 25 bytes with the suffix
    // and terminator.
    char transp[64];
    snprintf(transp, sizeof transp, "%sTransp", iconKeyNames[k]);
    // The rc table's image is used in place.
    rasterDef *loaded = rcIcon(iconKeyNames[k], transp);
    toolboxIcons[k] = loaded ? loaded : toolboxBuiltinIcon(k);
  }
}

// The top-bar pictures, in the order of the bar's buttons.
static const char *const topBarFiles[TOPBAR_ICONS] = {
    "topnew.tga",  "topopen.tga",   "topsave.tga",      "topsaveincr.tga", "topcut.tga",
    "topcopy.tga", "toppaste.tga",  "topdelete.tga",    "topundo.tga",     "topredo.tga",
    "topmaterials.tga", "toptextures.tga", "toptools.tga", "topmanipulators.tga"};

rasterDef *topBarIcon(int n) { return n >= 0 && n < TOPBAR_ICONS ? iconArtBuiltin(topBarFiles[n]) : NULL; }

rasterDef *shortcutLetterStrip()
{
  if (letterStrip)
    return letterStrip;
  // Letter i has its ink in columns 6 * i + 1 to 6 * i + 5, and neighbouring 7-pixel cells share a
  // blank column, hence 26 * 6 + 1 = 157. The eighth row stays blank below the 7-row font.
  letterStrip = rasterNew(157, 8, 0xFFFFFF);
  if (letterStrip)
    for (int i = 0; i < 26; i++)
      drawGlyph(letterStrip, (char)('A' + i), 6 * i + 1, 0, 1, 0);
  return letterStrip;
}

// Changes the icon in place. A picture shared through toolboxIcons would keep its letter, and
// drawing on it again would lighten the block once more.
void drawShortcutLetter(rasterDef *icon, char letter)
{
  rasterDef *strip = shortcutLetterStrip();
  if (!icon || !strip || letter < 'A' || letter > 'Z' || icon->width < 7 || icon->height < 9)
    return;
  // The size check above keeps both offsets from going negative. On a 32 x 32 icon the block
  // covers columns 25 to 31 and rows 23 to 30.
  int x0 = icon->width - 7, y0 = icon->height - 9;
  int gx = 6 * (letter - 'A');
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 7; x++) {
      uint32_t *p = &icon->pixels[(y0 + y) * icon->width + x0 + x];
      if (strip->pixels[y * strip->width + gx + x] == 0) {
        *p = 0x3F0000;
      } else if (*p != TRANSPARENT_PIXEL) {
        uint32_t out = 0;
        // Each channel gains 127 and stops at 255, so 0x3060C0 becomes 0xAFDFFF. Transparent
        // pixels are passed over because this sum would turn them into opaque white.
        for (int shift = 0; shift <= 16; shift += 8) {
          uint32_t c = (*p >> shift) & 0xFF;
          out |= (c >= 128 ? 255 : c + 127) << shift;
        }
        *p = out;
      }
    }
}

void iconsFree()
{
  // Taken by reference so that setting r to NULL clears the slot itself, and toolboxBuiltinIcon
  // can draw the plate anew later.
  for (rasterDef *&r : builtinIcons) {
    rasterFree(r);
    r = NULL;
  }
  iconArtFreeAll();
  rasterFree(letterStrip);
  letterStrip = NULL;
  // Some of these pointers led to the plates just freed. The rc table's images are only forgotten
  // here, not freed, and toolboxIconsLoad must run again before the tables are used.
  memset(toolboxIcons, 0, sizeof toolboxIcons);
  memset(toolboxIconKeys, 0, sizeof toolboxIconKeys);
}
