// The software display pipeline that draws every 3D view, the material
// preview and the speed test, and the scratch state its face routines share.
//
// A caller sets a target (an 8-bit canvas for the painter's pipeline or a
// 32-bit raster with an integer depth buffer), the camera, the focal distance
// or zoom, the lights and a list of meshes with their placements, then calls
// one draw entry.  Drawing consumes the object list.
//
// Eye space: x right, y up, z away from the viewer (visible geometry z > 0).
// Perspective: screen x = render3dCenterX + x f / z, screen y =
// render3dCenterY - y f / z.  The projection stores x f / z and y f / z in each
// vertex's eye copy and keeps z; the face routines add the centre and flip y.
// The depth buffer holds the eye depth in 20.12 fixed point, smaller nearer; a
// pixel is written when its depth is strictly less than the stored one.
//
// The renderer state, the face routines and the clipper are single and static:
// nothing here is reentrant.  Drawing a face allocates nothing: buffers are
// sized when a target is set and before each frame.
#pragma once

#include <stdint.h>

#include "canvas.h"
#include "facedraw.h"
#include "light3d.h"
#include "raster.h"
#include "vec3d.h"

struct face3dDef;
struct obj3dDef;
struct segmentDef;

// ---- Renderer state -----------------------------------------------------------

extern float render3dCueNear;        // eye depth where depth cueing starts (1024)
extern float render3dCueFar;         // cue reaches 0; far cull limit; depth clear value
extern float render3dCenterX, render3dCenterY;  // (width >> 1), (height >> 1) of the last target
extern float render3dMaxX, render3dMaxY;        // width - 1, height - 1 of the last target
extern canvasDef *render3dCanvas;    // painter's pipeline target, not owned
extern rasterDef *render3dRaster;    // depth-buffer pipeline target, not owned
extern uint8_t render3dOutlineColor; // outline colour index of the canvas outline mode
extern uint32_t render3dFillColor;   // 0x00RRGGBB of the solid and silhouette modes
extern uint32_t render3dEdgeColor;   // 0x00RRGGBB of the solid and cartoon edges
extern int render3dOrtho;            // 1 = orthographic projection
extern int render3dMidmapOn;         // non-zero: texture routines choose mip levels
extern float render3dFocal;          // focal distance (256)
extern float render3dZoom;           // orthographic scale (5)
extern canvasDef *render3dScratch;   // 16 x 16 canvas, a 256-byte table of the bump routine
extern mat3dDef render3dCamera;      // world to eye
extern int32_t *render3dDepth;       // one 20.12 depth per raster pixel, row-major
extern int render3dDepthCount;       // entries in use (width x height of the raster)

// One entry of the object list.
struct render3dObjDef {
  obj3dDef *mesh;      // not owned
  mat3dDef matrix;     // the object's placement, copied
  mat3dDef composed;   // camera after placement, at draw time
  int visible;         // at draw time
};

// Initial values; allocates the scratch canvas, the lists, the sort pool and
// the shared buffers (512 vertices, 1240 rows, grown later as targets need).
// 1 on success, 0 when memory ran out (the state is then closed).
int render3dInit(canvasDef *canvas);
// Frees everything render3dInit and the drawers made; the state is zeroed.
void render3dClose();
// Tests: render3dClose, then every value back to its state before Init.
void render3dReset();

void render3dSetDepthCue(float cueNear, float cueFar);
// Centre and extents from the canvas (all four 0 for NULL); grows the edge
// tables to its height.
void render3dSetCanvas(canvasDef *canvas);
// Centre and extents from the raster; grows the depth buffer to width x
// height (contents not kept) and the edge tables to its height.  0 when the
// buffers could not be grown: the raster is then not set.
int render3dSetRaster(rasterDef *raster);
canvasDef *render3dGetCanvas();
void render3dSetCamera(const mat3dDef *m);
void render3dSetFocal(float f);
float render3dGetFocal();
void render3dSetZoom(float z);
float render3dGetZoom();
// Appends {mesh, copy of m}; NULL mesh ignored.  0 when memory ran out.
int render3dAddObject(obj3dDef *mesh, const mat3dDef *m);
void render3dClearObjects();
int render3dObjectCount();
// Appends a copy of the light's leading record.  0 when memory ran out.
int render3dAddLight(const lightDef *light);
void render3dClearLights();

// ---- Drawing ----------------------------------------------------------------------

// Chooses the routine of one face.
typedef draw3dFunc (*render3dPickFn)(face3dDef *face);

// Painter's pipeline into render3dCanvas; the number of objects drawn.
int render3dDrawSorted(render3dPickFn pick);
// Depth-buffer pipeline into render3dRaster; the number of objects drawn.  The
// depth buffer is cleared by the draw entries, not here.
int render3dDrawUnsorted(render3dPickFn pick);
// Writes fixedFromFloat(render3dCueFar) into every entry in use.
void render3dClearDepth();

// Eye copies of vertices, normals and sphere centres; back-face flags.
void obj3dToEye(obj3dDef *mesh, const mat3dDef *m);
// The same from x, y, z into world, and from world into eye.
void obj3dToWorld(obj3dDef *mesh, const mat3dDef *m);
void obj3dWorldToEye(obj3dDef *mesh, const mat3dDef *m);
// Projection and per-object light set-up.
void obj3dProjectPerspective(obj3dDef *mesh, lightDef *light);
void obj3dProjectOrtho(obj3dDef *mesh, lightDef *light);
// Mean eye z of the face's corners (eyes: the mesh's eye positions); 0 for a face
// without corners.
float face3dMeanDepth(const face3dDef *face, const vec3dDef *eyes);

// Makes every colour pyramid of the mesh the kind its row draws with (8-bit
// canvases for row 0, 32-bit rasters for row 1).  The drawers call it before
// drawing, so the face routines never convert or allocate; callers of a face
// routine outside the pipeline call it first.  0 when memory ran out.
int render3dPrepareTextures(obj3dDef *mesh, int row);

// Draw entries per render mode; each returns the drawer's result.
int render3dDrawShaded();
int render3dDrawFlat();
// fillIndex is not used: faces fill with their own colour index.
int render3dDrawOutline(int fillIndex, int outlineIndex, int ortho);
int render3dDrawFlatRaster();
int render3dDrawShadedRaster();
int render3dDrawColorRaster(uint32_t fill, uint32_t edge, int ortho);
int render3dDrawCartoon(uint32_t edge, int ortho);
int render3dDrawSilhouette(uint32_t fill, int ortho);

// ---- Shared vertex buffer, clipper and edge tables ----------------------------------

// One vertex: x, y (screen-relative on input, screen column and row after
// clipping), z the eye depth (near limit z = 1), up to five attributes.
struct render3dVertexDef {
  float x, y, z;
  float a[5];
};
// One row of an edge table: word 0 the whole-pixel x, words 1..10 per routine
// (3, 4 u and v; 5, 6 diffuse and specular; 7, 8, 9 red, green, blue; 10 the
// 20.12 depth), all 20.12.
struct render3dEdgeDef {
  int32_t word[11];
};
enum {
  RENDER3D_EDGE_U = 3,
  RENDER3D_EDGE_DIFFUSE = 5,
  RENDER3D_EDGE_RED = 7,
  RENDER3D_EDGE_DEPTH = 10,
};

extern render3dVertexDef *render3dVertices;      // the face being drawn
extern render3dVertexDef *render3dClipVertices;  // the clipper's work area
extern int render3dVertexCount;
extern int render3dVertexCapacity;               // entries of each buffer (>= 512)
extern render3dEdgeDef *render3dLeftEdges;
extern render3dEdgeDef *render3dRightEdges;
extern int render3dEdgeRows;                     // rows of each table (>= 1240)

// Grows the vertex buffers and edge tables to at least the given sizes (never
// shrinks).  1 on success; 0 when memory ran out (old buffers kept).
int render3dReserve(int vertices, int rows);

// Clips the polygon in render3dVertices against the near plane z = 1 and the
// four borders of a target of the given half sizes, leaving it in screen
// coordinates; render3dVertexCount holds the result (below 3: nothing to
// draw).  A pass that would overflow the buffer drops the polygon.
int render3dClip(int attributes, float halfWidth, float halfHeight);
int render3dClipRaster(int attributes);
int render3dClipCanvas(int attributes);

// ---- Canvas face routines (row 1 of the face drawing table and the outline mode) -------
// They draw into render3dCanvas.  A face whose texture routine finds no 8-bit
// pyramid, or whose Phong routine finds no normals, is drawn flat.  The
// textured Phong column draws with draw3dCanvasTexture (it does not light).

int draw3dCanvasNoShading(face3dDef *face, obj3dDef *mesh);
int draw3dCanvasFlat(face3dDef *face, obj3dDef *mesh);
int draw3dCanvasPhong(face3dDef *face, obj3dDef *mesh);
int draw3dCanvasTexture(face3dDef *face, obj3dDef *mesh);
int draw3dCanvasTextureFlat(face3dDef *face, obj3dDef *mesh);
int draw3dCanvasTransparent(face3dDef *face, obj3dDef *mesh);
// The bump map is the face's texture pyramid holding slope codes
// (midmapToBump): byte (a << 4) | (b & 15), a the vertical and b the
// horizontal slope, each a signed nibble.
int draw3dCanvasBump(face3dDef *face, obj3dDef *mesh);
int draw3dCanvasPoint(face3dDef *face, obj3dDef *mesh);
int draw3dCanvasEdge(face3dDef *face, obj3dDef *mesh);
int draw3dCanvasFillOutline(face3dDef *face, obj3dDef *mesh);
// The flat rule of the canvas routines for the eye-space normal n: the
// intensity from the face's light, ambient, diffuse and depth cue (its frame
// record in mesh; none gives no light and cue 0), also written into the face's
// shade when the mesh has shades (the painter's pipeline makes them).
int draw3dCanvasIntensity(face3dDef *face, obj3dDef *mesh, const vec3dDef *n);
// The shade level 0..50 of an intensity: 50 - intensity x 50 / 255, clamped.
int draw3dCanvasLevel(int intensity);

// ---- Raster face routines (row 2 of the face drawing table and view modes) -----------

int draw3dRasterNoShading(face3dDef *face, obj3dDef *mesh);
int draw3dRasterFlat(face3dDef *face, obj3dDef *mesh);
int draw3dRasterPhong(face3dDef *face, obj3dDef *mesh);
int draw3dRasterTexture(face3dDef *face, obj3dDef *mesh);
int draw3dRasterTextureFlat(face3dDef *face, obj3dDef *mesh);
int draw3dRasterTexturePhong(face3dDef *face, obj3dDef *mesh);
int draw3dRasterTransparent(face3dDef *face, obj3dDef *mesh);
int draw3dRasterSilhouette(face3dDef *face, obj3dDef *mesh);
int draw3dRasterColor(face3dDef *face, obj3dDef *mesh);
int draw3dRasterCartoon(face3dDef *face, obj3dDef *mesh);
// The edge line: vertex0 to vertex1 0.1 nearer than the surface, written on
// less-or-equal depth.  Edges naming vertices outside the mesh draw nothing.
int draw3dEdgeRaster(const segmentDef *edge, obj3dDef *mesh, uint32_t color);

// ---- Timing --------------------------------------------------------------------

// ORDER RENDER3D_TIME: the counters and the report lines.
enum {
  RENDER3D_T_POLYGONS,   // faces handed to routines (a count, not a time)
  RENDER3D_T_TRANSFORM,
  RENDER3D_T_PROJECT,
  RENDER3D_T_SORT,
  RENDER3D_T_CLIP,
  RENDER3D_T_SCAN,
  RENDER3D_T_FLAT,
  RENDER3D_T_GOURAUD,
  RENDER3D_T_TEXTURE,
  RENDER3D_T_TOTAL,
  RENDER3D_T_COUNT
};
// Counters accumulated across frames: the polygon count, then times in
// nanoseconds of a monotonic clock.  Transform, project, sort and total draw
// are measured whole.  Clip, scan and span times are measured on one face in
// RENDER3D_TIME_SAMPLE and scaled up, so timing costs a fraction of a percent
// however small the faces are.
struct render3dTimesDef {
  int64_t value[RENDER3D_T_COUNT];
  int64_t stageStart;   // clock at the start of the current stage
  int sampleCounter;    // faces since the last timed one
  int64_t clockCost;    // one clock reading, taken off each sampled stage
};
enum { RENDER3D_TIME_SAMPLE = 32 };
extern render3dTimesDef render3dTimes;

// Monotonic nanoseconds.
int64_t render3dClock();
void render3dTimeReset();
// A counter in milliseconds (the polygon count as it is).
int render3dTimeGet(int which);
// Appends the report to "3dtime.txt" in the current folder; nothing when it
// cannot be opened.
void render3dTimeReport(const char *text);
// The same into the named file (tests).
void render3dTimeReportTo(const char *path, const char *text);
