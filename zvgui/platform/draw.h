// Drawing into the current window and off-screen images.
//
// Every call draws into the framebuffer of the current window (selectWindow)
// through one clip rectangle: the framebuffer, the inner clip (setClipRect)
// and the intersection of the outer clip stack (setSuperClip).  Any
// coordinates are safe: nothing is ever written outside that rectangle, and
// work is bounded by the part of a shape that lies inside it.  What a call
// changes is marked dirty, so the event loop shows it before it waits.
//
// Colours are cube indices (0 black .. 215 white); the screen is true colour,
// so there is no palette to realise and nothing is ever approximated.
#pragma once

#include <stdint.h>

struct rasterDef;
struct canvasDef;
struct fontDef;
struct intPolyDef;

// ---- colour and font ----

// Pen, fill and text colour: the cube colour of index & 0xFF; 216..255 give
// white.
void setColor(int index);
// size 1: 13-pixel cell, 2: 20, 3: 12, 4: 22, any other: 15; face 1 Arial,
// any other Courier New; style bit 0 bold, bit 1 italic.  setFont(0, 0, 0) is
// exactly the default font of a new window (advance 7 = charWidth, cell 15).
void setFont(int size, int face, int style);
// The current window's font (the default font when no window exists).
const fontDef *currentFont();

// Swaps the red and blue bytes (0x00RRGGBB <-> 0x00BBGGRR); its own inverse.
uint32_t rgbToColorref(uint32_t rgb);

// ---- text ----

// s in the current colour and font, transparent background; x is the left
// edge, y the bottom of the text cell (the cell covers rows y - height .. y - 1).
void drawString(const char *s, int x, int y);
// drawString of the one character ch & 0xFF (0 draws nothing).
void putChar(int ch, int x, int y);
// Width and height of s in the current font (either pointer may be NULL).
void stringExtent(const char *s, int *w, int *h);

// ---- shapes (client pixels; every end point and corner is drawn) ----

void drawPixel(int x, int y);
// The line from (x1, y1) to (x2, y2), both ends included.  The pixel set does
// not depend on the order of the ends.
void drawLine(int x1, int y1, int x2, int y2);
// count lines of drawLine, line k from (ends[4k], ends[4k + 1]) to
// (ends[4k + 2], ends[4k + 3]), in order: the same pixels, the clip and the
// colour looked up once (a mesh's edges are many short lines).
void drawLines(const int *ends, int count);
// drawLine with every pixel combined with the colour by exclusive-or: each
// pixel is touched once, so drawing the same line twice restores the screen.
void drawXorLine(int x1, int y1, int x2, int y2);
// Outline of the ellipse with centre (xc, yc) and semi-axes a, b: it spans
// xc - a .. xc + a and yc - b .. yc + b (negative semi-axes count as their
// size; beyond 2^30 they are taken as 2^30).
void drawEllipse(int xc, int yc, int a, int b);
// The counter-clockwise arc of that outline from fromDeg to toDeg (0 degrees
// at the right, 90 at the top).  Each angle is truncated to whole degrees and
// brought into 0..359; the arc holds the outline pixels between the rays from
// the centre through (xc + (a * fixedCos(deg) >> 12), yc - (b * fixedSin(deg) >> 12))
// of the two angles.  Equal angles give the whole outline.  Needs trigInit.
void drawArcEllipse(int xc, int yc, int a, int b, float fromDeg, float toDeg);
// drawArcEllipse by exclusive-or; each pixel is touched once.
void drawXorArcEllipse(int xc, int yc, int a, int b, float fromDeg, float toDeg);
// Filled rectangle; corners in any order, both inside.
void drawFillRectangle(int x1, int y1, int x2, int y2);
// The ellipse of drawEllipse, filled (its outline is the filled area's edge).
void drawFillEllipse(int xc, int yc, int a, int b);
// The closed outline of the integer polygon (intpoly.h) shifted by (dx, dy),
// in the current colour; nothing for NULL or an empty polygon.
void intPolyDraw(const intPolyDef *poly, int dx, int dy);

// ---- clip ----

// Inner clip: l..r, t..b, both edges inside; (0, 0, 0, 0) removes it.  A
// rectangle with r < l or b < t clips everything away.
void setClipRect(int l, int t, int r, int b);
// Any rectangle but (0, 0, 0, 0) is pushed on the outer clip stack (l..r,
// t..b, edges inside); (0, 0, 0, 0) pops the newest one.  The outer clip is
// the intersection of the stack; either way the inner clip is removed.
void setSuperClip(int l, int t, int r, int b);

// ---- off-screen images ----

// An off-screen image, named by the id of its node in the one image list.
struct imageDef {
  int32_t width, height;  // 0 x 0 for an empty image
  uint32_t *bitmap;       // width * height pixels 0x00RRGGBB, rows top first; owned,
                          // NULL when empty
  uint8_t *mask;          // width * height bytes, nonzero where the image is
                          // transparent; owned; NULL for an opaque image
};

// A black w x h image without mask, added to the image list; *id (may be
// NULL) gets its id.  Sizes below 1 give an empty image.  NULL (id 0) when
// the size passes the raster limits or memory runs out.
imageDef *newImage(int w, int h, int *id);
// NULL when the id is not in the list.
imageDef *findImage(int id);
// Copies l..r, t..b of the current window (both edges inside, so
// (r - l + 1) x (b - t + 1) pixels; an empty image when that is below 1) into
// a new image; pixels outside the framebuffer come out black.  The clip does
// not apply to reading.  0 when no image could be made.
int getImage(int l, int t, int r, int b);
// The image's size; 0, 0 for an unknown id.  Either pointer may be NULL.
void imageSize(int id, int *w, int *h);
// Draws the image with its top-left corner at (x, y) through the clip;
// transparent pixels leave the window unchanged.  Unknown ids draw nothing.
void putImage(int id, int x, int y);
// Frees the image and removes it from the list; unknown ids are ignored.
void freeImage(int id);
// The raster as an image: 0xFFFFFFFF pixels become transparent (black in the
// bitmap, set in the mask); bits 24..31 of other pixels are dropped.  A raster
// of zero width or height gives an empty image.  0 for NULL or when memory
// runs out.
int imageFromRaster(const rasterDef *r);
// The pixels copied as they are, without a mask (transparent pixels come out
// white).  0 for NULL or when memory runs out.
int imageFromRasterQuick(const rasterDef *r);
// A new raster of the image (free with rasterFree): its colours, 0xFFFFFFFF
// where it is transparent.  NULL for an unknown id or an empty image.
rasterDef *rasterFromImage(int id);
// Sets one pixel of the image's bitmap to the cube colour as setColor maps
// it; positions outside the image and unknown ids are ignored.
void imageSetPixel(int id, int x, int y, int index);
// The canvas's cube indices as an opaque image (bytes 216..255 come out
// black).  0 for NULL or when memory runs out.
int imageFromCanvas(const canvasDef *c);

// The images still alive, one diagnostic-log line "##image not released
// w=%d, h=%d" each; CloseGraph calls it.  Returns how many there were.
int imageReportUnreleased();
// Frees every image (tests; the list id counter is not touched).
void imagesReset();

// ---- blits to the blit window ----

// Copies the canvas's cube indices (216..255 black) to the blit window at
// (0, 0); nothing when no blit window is open.  Any width works.
void blitCanvas(const canvasDef *c);
// Copies the raster (bits 24..31 dropped) to the blit window at (0, 0).
void blitRaster(const rasterDef *r);
