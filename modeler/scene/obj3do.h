// Single-object files: the .3do object file and the .raw text file of
// triangles.  Readers fill a mesh record the caller allocated (zeroed); on
// failure the mesh is left empty and nothing read stays allocated.
//
// Current .3do: exactly one "object3d" chunk (meshchunk.h) written without
// texture names, so texture images are embedded.
//
// Older .3do (read only), after a 16-byte header "3dObject1.0     ",
// "3dObject1.1     " or "3dObject1.2     " (versions 10, 11, 12); ints are
// 32-bit big-endian, "fixed" values ints divided by 4096:
//   V; V x (x, y, z) fixed
//   [11, 12] N; N x (x, y, z) fixed
//   F; F faces:
//     n; n vertex indices
//     [11, 12] normal flag; when not 0, n normal indices
//     [11, 12] texture index
//     [11] 3 (u, v) int pairs, not kept   [12, textured] n (u, v) int pairs
//     plane normal x, y, z, D fixed
//     [11] two shares, the third 255 - s1 - s2   [12] three shares
//     R, G, B bytes; one int not kept
//     [11, 12] draw kind byte: 2 texture, 1 Phong, else flat
//   E; E x (vertex0, face0, vertex1, face1) ints
//   S; S x (centre x, y, z, radius) fixed
//   [11, 12] T, the texture slot count (slots stay empty)
//
// .raw: one triangle per line, nine numbers (x, y, z of three corners)
// separated by spaces or tabs; lines not starting (after blanks) with a digit
// or "-" are ignored.  CR LF and LF line ends are both read.
#pragma once

#include <stdio.h>

#include "list.h"
#include "obj3d.h"

// Writes a current .3do (through a temporary file renamed over path); 1 on
// success, 0 when the file cannot be written (an existing file is then kept).
int obj3doSave(const char *path, const obj3dDef *mesh);
// Reads either kind of .3do.  1 on success; 0 when the file cannot be opened,
// is neither kind, or is damaged (counts, indices or sizes unlike the data).
// For a current file *materials receives the mesh's materials (new records,
// see obj3dChunkRead: the caller merges or frees them) and the texture
// pyramids read belong to the caller.
int obj3doLoad(const char *path, obj3dDef *mesh, listDef **materials);
// The same from an open stream positioned at the file's start.
int obj3doRead(FILE *f, obj3dDef *mesh, listDef **materials);
// Reads an older .3do; 0 when it cannot be opened, the header names no known
// version or the content is damaged.
int obj3doReadLegacy(const char *path, obj3dDef *mesh);
// The same over the file's bytes in memory.
int obj3doReadLegacyMem(const void *data, int64_t size, obj3dDef *mesh);

// Reads a .raw file; 0 when it cannot be opened (or memory runs out), else 1.
// progress (position after the line, file size) is called after every line;
// NULL for none.  Face planes and the bounding sphere are computed, no edges.
int rawLoad(const char *path, obj3dDef *mesh, obj3dProgressFn progress);
// The same from an open stream of size bytes (progress only).
int rawRead(FILE *f, long size, obj3dDef *mesh, obj3dProgressFn progress);
// Writes the mesh's faces as triangles (a face of n corners as the fan
// 0, k, k + 1), last face first and corners reversed, as the reader reverses
// both, so a mesh of triangles reads back with its faces in order.  1 on
// success; 0 when the file cannot be written or an index is out of range.
int rawSave(const char *path, const obj3dDef *mesh);

// One number of a .raw line by strtod: *value gets it (0 when there is none)
// and the result is the text after it.
const char *rawParseFloat(const char *text, float *value);

// The distinct points of a .raw file in order of first appearance, found by
// exact equality of x, y and z (0 equals -0; a NaN equals nothing).
struct rawPointsDef;
rawPointsDef *rawPointsNew();
void rawPointsFree(rawPointsDef *points);
// The index of p among the points, appended when new; -1 when memory runs out.
int rawPointIndex(rawPointsDef *points, const vec3dDef *p);
