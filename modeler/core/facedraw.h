// The face drawing table: the identities of the routines that draw one face.
//
// A face names its routine by an identity (draw3dFunc), never by an address,
// so a stored routine cannot dangle and stays comparable when the renderer
// replaces a routine's body.  draw3dFaceFuncs lists the routines in two rows
// of ten: row 1 the 8-bit canvas, row 2 the 32-bit raster with depth buffer;
// a column's name belongs to its kind index 0..9.  draw3dRoutines maps each
// identity to the code that draws (render3d.h): the canvas routines of row 1
// and the canvas outline mode, the raster routines of row 2 and the raster
// view modes.
#pragma once

#include <stdint.h>

struct face3dDef;
struct obj3dDef;

// ORDER DRAW3D: the identities, draw3dRoutines and draw3dFuncNames follow it.
// One byte: every face holds one.
enum draw3dFunc : uint8_t {
  // row 1, kind index 0..9
  draw3dFaceNoShading,
  draw3dFaceFlat,
  draw3dFacePhong,
  draw3dFaceTexture,
  draw3dFaceTextureFlat,
  draw3dFaceTexturePhong,
  draw3dFaceTransparentTexture,
  draw3dFaceBump,
  draw3dFacePoint,
  draw3dFaceEdge,
  // row 2's own routines; columns 7 and 8 draw with the flat code, 9 with
  // the Phong code, but keep identities of their own so that each face's
  // kind survives a save under either row
  draw3dFaceNoShadingRaster,
  draw3dFaceFlatRaster,
  draw3dFacePhongRaster,
  draw3dFaceTextureRaster,
  draw3dFaceTextureFlatRaster,
  draw3dFaceTexturePhongRaster,
  draw3dFaceTransparentTextureRaster,
  draw3dFaceBumpRaster,
  draw3dFacePointRaster,
  draw3dFaceEdgeRaster,
  // view-mode routines, picked by the pipeline's constant picks, in no row
  draw3dFaceFillOutline,
  draw3dFaceSilhouetteRaster,
  draw3dFaceColorRaster,
  draw3dFaceCartoonRaster,
  DRAW3D_FUNC_COUNT
};

enum { DRAW3D_ROW_SIZE = 10 };

// The routine signature; the result carries no meaning.
typedef int (*draw3dRoutineDef)(face3dDef *face, obj3dDef *mesh);

// [0] row 1 (8-bit canvas), [1] row 2 (32-bit raster with depth buffer).
extern const draw3dFunc draw3dFaceFuncs[2][DRAW3D_ROW_SIZE];
// The ten names of the kind indices ("draw3dFaceNoShading" .. "draw3dFaceEdge").
extern const char *const draw3dFaceNames[DRAW3D_ROW_SIZE];
// Code of every identity, indexed by draw3dFunc.
extern const draw3dRoutineDef draw3dRoutines[DRAW3D_FUNC_COUNT];
// Identifier of every routine as written in code (tests, dumps).
extern const char *const draw3dFuncNames[DRAW3D_FUNC_COUNT];

// 1 when f is one of the identities above.
int draw3dFuncValid(int f);
// Draws face with its identity f; an unknown identity draws nothing.
int draw3dCall(draw3dFunc f, face3dDef *face, obj3dDef *mesh);

// Row 2 when mode is 4, row 1 otherwise; kind 0 for a no-shading material,
// else 2 with normal indices, else 1; plus 3 with a texture.
draw3dFunc face3dPickDrawFunc(const face3dDef *face, int mode);
// Every face's routine from face3dPickDrawFunc, faces in array order.
void obj3dAssignDrawFuncs(obj3dDef *mesh, int mode);
// Moves every face's routine to the row of mode by its first kind index in
// the other row; a routine not found there becomes the target row's flat one.
void obj3dSwitchDrawRow(obj3dDef *mesh, int mode);
// Every face's routine becomes the one of its kind in the row of mode (a
// routine in neither row: that row's flat one).  Faces read from a scene file
// hold row 1's routines; this puts them in the renderer's row.
void obj3dSetDrawRow(obj3dDef *mesh, int mode);
// Scene files: the kind index of f (draw3dFuncKind), 0 for a routine in
// neither row.  A raster routine is written as its kind, so it reads back as
// the same kind.
int draw3dFuncToIndex(draw3dFunc f);
// Scene files: row 1's routine of index 0..9, draw3dFaceFlat for any other.
draw3dFunc draw3dFuncFromIndex(int index);
// The kind index 0..9 of f: its column in row 1, then in row 2; -1 for a
// routine in neither row (the view modes).  Every identity of a row stands
// in one column only, so a face keeps its kind through either row.
int draw3dFuncKind(draw3dFunc f);
// C-source export: the name of f's first kind index in row 1, then row 2;
// "draw3dFaceNoShading" for a routine in neither row.
const char *draw3dFuncName(draw3dFunc f);
