// The "object3d" chunk: one mesh with its vertices, faces and every per-face
// value, normals, edges, texture images or texture names, bounding spheres
// and the materials its faces use.  It is part of every scene object and
// history node of a scene file, the whole of a current .3do file, and sits
// inside blob components.
//
// "object3d" payload, sub-chunks in this order (numbers big-endian, floats as
// their IEEE-754 bits):
//   "vertLst2"  count; per vertex x, y, z and the 4 bytes of the extra word as
//               they lie in memory (4 + 16 count)
//   "faceLst "  count; then count "face3d  " chunks
//   "normLst "  when there are normals: count; x, y, z each (4 + 12 count)
//   "edgeLst2"  when there are edges: count; vertex0, face0 index, vertex1,
//               face1 index, the 4 flag bytes (4 + 20 count)
//   "midmpStr"  with texture slots and a name array: count, one "string  " per slot
//   "midmpLst"  with texture slots and no name array: count, one "midmap  " per
//               slot (an empty "midmap  " for a slot without pyramid)
//   "bound3d "  when there are spheres: count; centre x, y, z, radius each
//   "matlst3d"  one "rawmat3d" per distinct face material
// Older files may hold "vertLst " (x, y, z only) and "edgeLst " (no flag bytes).
//
// "face3d  " payload: draw row (int, the face's routine in row 1 of the face
// drawing table, 0 when none), point count n, n vertex indices, then
// "plane3d " (normal x, y, z, D), "material" (ambient, diffuse, specular
// shares, R, G, B), "normIdx " (n ints, with normal indices), "textuPos"
// (texture index, n (u, v) pairs, when textured), "glossIdx", "bumpIdx ",
// "alphaIdx" (when textured and set), "fcmatid " (the material id).
//
// Readers never trust the file: every count is checked against the payload
// that carries it, every index (vertex, normal, texture map, edge face)
// against the array it names once the whole chunk is read, and a payload whose
// size is unlike its count is refused.  A refused chunk gives 0 and leaves
// nothing behind: the mesh is emptied and every output freed.
#pragma once

#include <stdio.h>

#include "chunk.h"
#include "list.h"
#include "obj3d.h"

// ---- The whole mesh ------------------------------------------------------------

// The distinct materials of the faces by id, each added at the head when its
// id is first met walking the faces in order (so the list holds them in the
// reverse of their first use).  Nodes only; the caller frees them with
// listFree.  A face without material counts as defaultMat.
listDef *meshMaterialList(const obj3dDef *mesh);

// Payload length of the "object3d" chunk; names selects "midmpStr" (an array
// of one entry per texture slot, NULL entries written as empty strings) over
// "midmpLst".  -1 when a part cannot be stored (an image or count too large).
int obj3dChunkSize(const obj3dDef *mesh, char **names);
// Writes the whole chunk; 1 when every byte was written.
int obj3dChunkWrite(FILE *f, const obj3dDef *mesh, char **names);
// Reads an "object3d" payload whose header h the caller read.  The mesh's
// stored fields (vertices, normals, faces, edges, texture slots, spheres) are
// set from the file; the pipeline fields are left alone, and earlier arrays
// are NOT freed (pass a zeroed or freshly emptied record).
//   *namesOut      the texture-name array of "midmpStr" (slot count + 1
//                  entries, filled in order, NULL after the last one read),
//                  or NULL; free with textureNamesFree.  The mesh then has
//                  that many empty (NULL) texture slots for the caller to fill.
//   *materialsOut  the materials of "matlst3d", new records the faces point
//                  to; the caller merges them into the scene or frees them
//                  (rawMaterialFree each, then listFree).
// Pyramids read from "midmpLst" are new and belong to the caller (the scene's
// texture list takes them).  1 on success; 0 for a bad chunk, with the mesh
// emptied, *namesOut and *materialsOut NULL and nothing left allocated.  The
// file then stands anywhere inside the payload.
int obj3dChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, char ***namesOut, listDef **materialsOut);

// Frees the entries of a texture-name array up to the first NULL one, then
// the array; NULL is ignored.
void textureNamesFree(char **names);
// Frees the texture pyramids of the mesh's slots (for meshes whose pyramids
// no texture list owns: read ones not handed over, tests) and empties the slots.
void meshFreePyramids(obj3dDef *mesh);
// Frees every material of a list made by obj3dChunkRead, then the nodes.
void meshMaterialsFree(listDef **materials);
// Frees the mesh's arrays (not the pyramids) and zeroes its stored fields,
// keeping the record: the state a reader starts from.
void obj3dEmpty(obj3dDef *mesh);

// ---- Sub-chunks ------------------------------------------------------------------
// Size functions give the payload length; writers write the whole chunk and
// return 1 when every byte was written; readers take the header the caller
// read, read exactly its payload and return 1, or 0 for a bad payload (with
// what they allocated freed).  Face functions take the face's position.

int vertListChunkSize(const obj3dDef *mesh);
int vertListChunkWrite(FILE *f, const obj3dDef *mesh);
int vertListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh);
int vertListLegacyRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh);
int normListChunkSize(const obj3dDef *mesh);
int normListChunkWrite(FILE *f, const obj3dDef *mesh);
int normListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh);
// Edge face indices are checked against the face count when the whole mesh
// is read; these readers keep them as numbers in the face pointers' place
// until obj3dChunkRead turns them into references.
int edgeListChunkSize(const obj3dDef *mesh);
int edgeListChunkWrite(FILE *f, const obj3dDef *mesh);
int edgeListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh);
int edgeListLegacyRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh);
int faceListChunkSize(const obj3dDef *mesh);
int faceListChunkWrite(FILE *f, const obj3dDef *mesh);
int faceListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh);
// A face read with "fcmatid " holds its material id in `mark` and a NULL
// material until obj3dChunkRead resolves it; a face without keeps defaultMat.
int face3dChunkSize(const obj3dDef *mesh, int index);
int face3dChunkWrite(FILE *f, const obj3dDef *mesh, int index);
int face3dChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index);
int facePlaneChunkSize(const obj3dDef *mesh, int index);
int facePlaneChunkWrite(FILE *f, const obj3dDef *mesh, int index);
int facePlaneChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index);
int faceShadeChunkSize(const obj3dDef *mesh, int index);
int faceShadeChunkWrite(FILE *f, const obj3dDef *mesh, int index);
int faceShadeChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index);
int faceNormIdxChunkSize(const obj3dDef *mesh, int index);
int faceNormIdxChunkWrite(FILE *f, const obj3dDef *mesh, int index);
int faceNormIdxChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index);
int faceUvChunkSize(const obj3dDef *mesh, int index);
int faceUvChunkWrite(FILE *f, const obj3dDef *mesh, int index);
int faceUvChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index);
int faceGlossChunkSize(const obj3dDef *mesh, int index);
int faceGlossChunkWrite(FILE *f, const obj3dDef *mesh, int index);
int faceGlossChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index);
int faceBumpChunkSize(const obj3dDef *mesh, int index);
int faceBumpChunkWrite(FILE *f, const obj3dDef *mesh, int index);
int faceBumpChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index);
int faceAlphaChunkSize(const obj3dDef *mesh, int index);
int faceAlphaChunkWrite(FILE *f, const obj3dDef *mesh, int index);
int faceAlphaChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index);
int faceMatIdChunkSize(const obj3dDef *mesh, int index);
int faceMatIdChunkWrite(FILE *f, const obj3dDef *mesh, int index);
int faceMatIdChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, int index);
// Texture slots: the names array has one entry per slot.
int midmapNamesChunkSize(const obj3dDef *mesh, char **names);
int midmapNamesChunkWrite(FILE *f, const obj3dDef *mesh, char **names);
// Sets the slot count (slots empty) and *names (count + 1 entries).
int midmapNamesChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh, char ***names);
int midmapListChunkSize(const obj3dDef *mesh);
int midmapListChunkWrite(FILE *f, const obj3dDef *mesh);
int midmapListChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh);
// A count above 3, which the mesh cannot hold, is refused.
int boundChunkSize(const obj3dDef *mesh);
int boundChunkWrite(FILE *f, const obj3dDef *mesh);
int boundChunkRead(FILE *f, chunkHeaderDef *h, obj3dDef *mesh);
// materials: a list from meshMaterialList; the reader adds new records at
// the head of *materials.
int matListChunkSize(listDef *materials);
int matListChunkWrite(FILE *f, listDef *materials);
int matListChunkRead(FILE *f, chunkHeaderDef *h, listDef **materials);
