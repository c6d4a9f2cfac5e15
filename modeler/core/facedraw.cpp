// The face drawing table.
#include "facedraw.h"

#include "obj3d.h"
#include "render3d.h"

// Gives each face a drawing identity and turns identities into code, names and scene-file indices.
// A face's identity is picked from its material, normals and texture, stored in drawFunc, and
// looked up in draw3dRoutines when draw3dCall draws it. The column number in draw3dFaceFuncs is
// the common currency: row changes, saving and naming all find an identity's column first and then
// index another table with it.
#define countof(a) (int)(sizeof(a) / sizeof((a)[0]))

// Column k must hold the same kind in both rows, since the row changes below carry k from one row
// to the other unchanged.
const draw3dFunc draw3dFaceFuncs[2][DRAW3D_ROW_SIZE] = {
    {draw3dFaceNoShading, draw3dFaceFlat, draw3dFacePhong, draw3dFaceTexture, draw3dFaceTextureFlat,
     draw3dFaceTexturePhong, draw3dFaceTransparentTexture, draw3dFaceBump, draw3dFacePoint, draw3dFaceEdge},
    {draw3dFaceNoShadingRaster, draw3dFaceFlatRaster, draw3dFacePhongRaster, draw3dFaceTextureRaster,
     draw3dFaceTextureFlatRaster, draw3dFaceTexturePhongRaster, draw3dFaceTransparentTextureRaster,
     draw3dFaceBumpRaster, draw3dFacePointRaster, draw3dFaceEdgeRaster},
};

const char *const draw3dFaceNames[DRAW3D_ROW_SIZE] = {
    "draw3dFaceNoShading",   "draw3dFaceFlat",         "draw3dFacePhong",
    "draw3dFaceTexture",     "draw3dFaceTextureFlat",  "draw3dFaceTexturePhong",
    "draw3dFaceTransparentTexture", "draw3dFaceBump",  "draw3dFacePoint",
    "draw3dFaceEdge",
};

// ORDER DRAW3D
const char *const draw3dFuncNames[DRAW3D_FUNC_COUNT] = {
    "draw3dFaceNoShading",       "draw3dFaceFlat",
    "draw3dFacePhong",           "draw3dFaceTexture",
    "draw3dFaceTextureFlat",     "draw3dFaceTexturePhong",
    "draw3dFaceTransparentTexture", "draw3dFaceBump",
    "draw3dFacePoint",           "draw3dFaceEdge",
    "draw3dFaceNoShadingRaster", "draw3dFaceFlatRaster",
    "draw3dFacePhongRaster",     "draw3dFaceTextureRaster",
    "draw3dFaceTextureFlatRaster", "draw3dFaceTexturePhongRaster",
    "draw3dFaceTransparentTextureRaster", "draw3dFaceBumpRaster",
    "draw3dFacePointRaster",     "draw3dFaceEdgeRaster",
    "draw3dFaceFillOutline",
    "draw3dFaceSilhouetteRaster", "draw3dFaceColorRaster",
    "draw3dFaceCartoonRaster",
};
static_assert(countof(draw3dFuncNames) == DRAW3D_FUNC_COUNT, "ORDER DRAW3D");

// ORDER DRAW3D
const draw3dRoutineDef draw3dRoutines[DRAW3D_FUNC_COUNT] = {
    // row 1: the 8-bit canvas routines (the textured Phong column does not
    // light, so it draws as the plain texture routine)
    draw3dCanvasNoShading, draw3dCanvasFlat, draw3dCanvasPhong, draw3dCanvasTexture, draw3dCanvasTextureFlat,
    draw3dCanvasTexture, draw3dCanvasTransparent, draw3dCanvasBump, draw3dCanvasPoint, draw3dCanvasEdge,
    // row 2's own routines (bump and point draw flat, edge draws Phong)
    draw3dRasterNoShading, draw3dRasterFlat, draw3dRasterPhong, draw3dRasterTexture,
    draw3dRasterTextureFlat, draw3dRasterTexturePhong, draw3dRasterTransparent,
    draw3dRasterFlat, draw3dRasterFlat, draw3dRasterPhong,
    // view modes
    draw3dCanvasFillOutline, draw3dRasterSilhouette, draw3dRasterColor, draw3dRasterCartoon,
};
static_assert(countof(draw3dRoutines) == DRAW3D_FUNC_COUNT, "ORDER DRAW3D");

int draw3dFuncValid(int f)
{
  return f >= 0 && f < DRAW3D_FUNC_COUNT;
}

int draw3dCall(draw3dFunc f, face3dDef *face, obj3dDef *mesh)
{
  // The identity indexes draw3dRoutines directly, so a value outside the enum must stop here or it
  // would read past the table.
  if (!draw3dFuncValid(f))
    return 0;
  return draw3dRoutines[f](face, mesh);
}

static int rowOf(int mode)
{
  return mode == 4 ? 1 : 0;
}

// Kind index of f in row, or -1.
static int indexInRow(int row, draw3dFunc f)
{
  for (int i = 0; i < DRAW3D_ROW_SIZE; i++)
    if (draw3dFaceFuncs[row][i] == f)
      return i;
  return -1;
}

draw3dFunc face3dPickDrawFunc(const face3dDef *face, int mode)
{
  int kind;
  // A no-shading material wins over normal indices, so such a face gets kind 0 even when it has
  // normals.
  if (face3dMaterial(face) && face3dMaterial(face)->noShading)
    kind = 0;
  else if (face->normalIndexes)
    kind = 2;
  else
    kind = 1;
  // Columns 3 to 5 are the textured forms of 0 to 2 in the same order. A textured face with
  // normals gets 2 + 3 = 5, which in mode 4 is draw3dFaceTexturePhongRaster.
  if (face3dTextureIndex(face) >= 0)
    kind += 3;
  return draw3dFaceFuncs[rowOf(mode)][kind];
}

void obj3dAssignDrawFuncs(obj3dDef *mesh, int mode)
{
  for (int i = 0; i < mesh->nbFaces; i++)
    mesh->faces[i].drawFunc = face3dPickDrawFunc(&mesh->faces[i], mode);
}

void obj3dSwitchDrawRow(obj3dDef *mesh, int mode)
{
  int target = rowOf(mode);
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *face = &mesh->faces[i];
    // Only the row being left is searched, so a face already in the target row is not found and
    // turns flat: with mode 4, draw3dFacePhongRaster becomes draw3dFaceFlatRaster.
    int k = indexInRow(1 - target, face->drawFunc);
    face->drawFunc = draw3dFaceFuncs[target][k < 0 ? 1 : k];
  }
}

void obj3dSetDrawRow(obj3dDef *mesh, int mode)
{
  int target = rowOf(mode);
  for (int i = 0; i < mesh->nbFaces; i++) {
    face3dDef *face = &mesh->faces[i];
    // Both rows are searched here, so a face already in the target row keeps its routine and
    // repeating the call changes nothing.
    int k = draw3dFuncKind(face->drawFunc);
    face->drawFunc = draw3dFaceFuncs[target][k < 0 ? 1 : k];
  }
}

int draw3dFuncToIndex(draw3dFunc f)
{
  int k = draw3dFuncKind(f);
  // Drops the row: draw3dFaceBumpRaster gives 7, which draw3dFuncFromIndex turns into
  // draw3dFaceBump.
  return k < 0 ? 0 : k;
}

draw3dFunc draw3dFuncFromIndex(int index)
{
  if (index < 0 || index >= DRAW3D_ROW_SIZE)
    return draw3dFaceFlat;
  return draw3dFaceFuncs[0][index];
}

int draw3dFuncKind(draw3dFunc f)
{
  int k = indexInRow(0, f);
  return k >= 0 ? k : indexInRow(1, f);
}

const char *draw3dFuncName(draw3dFunc f)
{
  int k = draw3dFuncKind(f);
  return draw3dFaceNames[k < 0 ? 0 : k];
}
