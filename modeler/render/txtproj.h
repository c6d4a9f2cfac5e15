// Texture projectors: life cycle, the "txtproj " chunk, the link to the
// scene's textures after a load, and the UV maps of UV projectors.
//
// "txtproj " payload: kind (int), loops (float bits), then the sub-chunks
// "txtpjold" (oldKind, UV projectors only), "txtpjlum" (luminosity, when not
// 0), "string  " (name, when set), "matrix43" (12 floats), "point3d "
// (centre), "vector3d" (size), "txtpjtnm", "txtpjgnm", "txtpjbnm",
// "txtpjalf" (colour, gloss, bump and alpha texture names, when set) and
// "txtpjfac" (count, then the face indices, when the projector has a face
// list).  UV points and seams are not stored: a UV projector gets them back
// from its faces' texture positions.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "list.h"
#include "projrec.h"

struct obj3dDef;

// A plane projector of the colour texture: name copied, identity matrix,
// size (10, 10, 10), loops 1.0.  NULL when memory runs out.
txtProjDef *txtProjNew(textureDef *texture, const char *name);
// Frees the name, face list, UV map, held texture names and the record; the
// textures stay.  NULL is ignored.
void txtProjFree(txtProjDef *p);
// Deep copy sharing the textures; NULL gives NULL (also when memory runs out).
txtProjDef *txtProjDup(const txtProjDef *p);

// Payload length of the projector's chunk; -1 when a name is too long.
int txtProjChunkSize(const txtProjDef *p);
// Writes the whole chunk: 1 when every byte was written.
int txtProjChunkWrite(FILE *f, const txtProjDef *p);
// Reads a payload whose header was read: a new projector (size (1, 1, 1)
// unless the chunk gives one), its texture names held until txtProjRelink;
// NULL for a bad payload (nothing left allocated).
txtProjDef *txtProjChunkRead(FILE *f, chunkHeaderDef *h);
// The held texture names become the textures of those names in textures (a
// list of textureDef; none of that name: no map), face indices outside mesh
// are dropped, and a UV projector without UV points and seams gets them
// rebuilt from mesh.
void txtProjRelink(txtProjDef *p, listDef *textures, obj3dDef *mesh);
// 1 when one of the projector's four maps is tex.
int txtProjUsesTexture(const txtProjDef *p, const textureDef *tex);

int txtProjKind(const txtProjDef *p);
void txtProjUvCounts(const txtProjDef *p, int *points, int *seams);

// ---- UV maps -------------------------------------------------------------

// Makes a shape projector a UV projector over mesh: one UV point per vertex
// (per used vertex with a face list), one seam per edge, the points taking
// the faces' texture positions.  Returns p; nothing for NULL or a UV projector.
txtProjDef *txtProjUvBuild(txtProjDef *p, obj3dDef *mesh);
// Copies the UV points into the faces' texture positions through the seams.
void txtProjUvToFaces(txtProjDef *p, obj3dDef *mesh);
// Cuts the map open along a chain of the selected seams: new UV points on
// one side of the cut, copies of the chain's seams.  1 when it cut.
int txtProjUvSplitEdges(txtProjDef *p, const int *seams, int count, obj3dDef *mesh);
// Gives the selected UV points of each mesh vertex their mean, copies the map
// into the faces and rebuilds it; the rebuild's result.
int txtProjUvMergeVertices(txtProjDef *p, const int *points, int count, obj3dDef *mesh);
// Rebuilds a UV projector's points and seams from its faces' texture
// positions: 1 when rebuilt, 0 for NULL arguments or another kind.
int txtProjUvRecompute(txtProjDef *p, obj3dDef *mesh);
// The folder of the "uvsplit.dbg" trace that splits and rebuilds write; NULL
// or "" writes none.
void txtProjUvSetTraceFolder(const char *folder);

// Fills the scene's and the shell's projector slots.
void txtProjInstall();
// Tests: no trace folder.
void txtProjReset();
