// DXF: the 3DFACE entities of a DXF text file are imported as one mesh per
// layer with one material per face colour (layer names and colours from the
// LAYER table); the scene's faces are exported as 3DFACE entities, one layer
// per mesh, with the nearest DXF colour number of each face.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "list.h"
#include "obj3d.h"

// Progress of a DXF import: (bytes read, file size), and (100, 100) at the end.
typedef void (*dxfProgressFn)(int done, int total);

// Reads a DXF file.  *meshes (obj3dDef) and *names (owned copies of the layer
// names) are parallel lists in the order the layers were created; a layer
// without faces gives no mesh.  Faces point to new materials ("<layer>_<rrggbb>",
// one per colour over the whole import) that only the faces reference: the
// caller merges them into the scene (or frees them, xchFreeFaceMaterials).
// A file without LAYER table has one layer, named after the file's base name
// without its extension.
// 1 when the file was read, 0 when it cannot be opened (lists empty).  Reading
// stops cleanly at the end of the file wherever it comes; a 3DFACE without
// its first three corners is dropped (a missing fourth corner repeats the third).
int importDxfFile(const char *path, listDef **meshes, listDef **names, dxfProgressFn progress);
// The same from an open stream of size bytes; defaultLayer names the layer of
// a file without LAYER table.
int importDxfStream(FILE *f, int64_t size, const char *defaultLayer, listDef **meshes, listDef **names,
                    dxfProgressFn progress);

// Writes the faces of the meshes (list of obj3dDef) as 3DFACE entities, the
// layers named 0, 1, 2 ...; names are accepted and not used.  A quadrangle
// a, b, c, d is written a, d, c, b; any other face of n >= 3 corners as the
// fan (0, j + 1, j, j).  1 when written, 0 when the file cannot be written.
int exportDxfFile(const char *path, listDef *meshes, listDef *names);

// The palette colour 0x00RRGGBB of a DXF colour number; white outside 0..255.
uint32_t dxfColorToRgb(int number);
// The palette entry nearest to a colour (sum of squared differences, the
// lowest number winning a tie).
int dxfNearestColor(int red, int green, int blue);
