// Blob files: a blob stored as the chunk "blob3d  " (nested in the
// definition of a Blob object in scene files; the blob editor's .3db file is
// exactly one such chunk), and the .blb text import of spheres.
//
// "blob3d  " payload: threshold (float), count (int32), then one component
// chunk per component in order:
//   "blobsphr"  centre x, y, z, radius, strength                  (20 bytes)
//   "blobelli"  centre, radii x, y, z, strength, the 12 floats of
//               the axes matrix row by row                          (76 bytes)
//   "blobface"  radius, strength, the 12 floats of the placement  (56 bytes),
//               then the mesh's "object3d" chunk when there is a
//               mesh and the shapes' "sha2dset" chunk when there are shapes
//   "blobspli"  radiusMode (int32), strength                        (8 bytes),
//               then the curve's "curve3d " chunk when there is a
//               curve and, when it has points, the radii as "ffvalarr"
//               (one value per curve point)
//   "ffvalarr"  n (int32), n floats
// All big-endian.  Not stored: the reference fields, the cached boxes and
// what is derived (radius squared, inverse radii, the inverse axes, the face
// placement's reference).
//
// The readers never trust a count or length: a component whose fixed fields
// do not fit its chunk, a sub-chunk past its container or a bad mesh, shape
// or curve refuses the whole blob (0, the blob left without components).
// Unknown tags are stepped over.  A blob keeps the components actually read,
// at most as many as its stored count.
#pragma once

#include <stdio.h>

#include "blob.h"
#include "chunk.h"

// Payload length of "blob3d  "; -1 when a part cannot be stored.
int blobChunkSize(const blobDef *blob);
// Writes the whole chunk; 1 when every byte was written.
int blobChunkWrite(FILE *f, const blobDef *blob);
// Reads a payload whose header h the caller read into the blob, replacing
// its threshold and components.
int blobChunkRead(FILE *f, const chunkHeaderDef *h, blobDef *blob);

// A component's chunk payload length (-1 when it cannot be stored) and the
// whole chunk, by kind.
int blobCompChunkSize(const blobCompDef *comp);
int blobCompChunkWrite(FILE *f, const blobCompDef *comp);
// For a component tag: a new component of that kind read from the payload
// into *out, 1; a bad payload gives -1 (*out NULL, nothing allocated); any
// other tag gives 0 and reads nothing.
int blobCompChunkRead(FILE *f, const chunkHeaderDef *h, blobCompDef **out);

int floatArrayChunkSize(const float *values, int n);
int floatArrayChunkWrite(FILE *f, const float *values, int n);
// A new zero-filled array of the stored count in *out, read whole; the count,
// or -1 for a bad payload (*out NULL).
int floatArrayChunkRead(FILE *f, const chunkHeaderDef *h, float **out);

// Imports a .blb text file: lines starting with ';' are comments; the first
// other line is the threshold, each further one a sphere "x y z strength
// radius".  1 on success; 0 for a file that cannot be opened, a threshold of
// 0 (or no number) or nothing but comments, the blob then unchanged.  Lines
// end in LF or CR LF.  A sphere line of fewer than five numbers, or longer
// than 1022 characters, adds nothing and is logged with its number (1 the
// first line of the file); the first such number goes to *firstSkipped (0
// when none, NULL not asked).  Blank lines are passed over.  The path is
// opened like every other reader's (fileOpen: '\\' as '/', names matched
// without regard to case when the exact one is missing).
int blobReadText(blobDef *blob, const char *path, int *firstSkipped = NULL);
