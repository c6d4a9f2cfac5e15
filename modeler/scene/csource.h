// C source export: one mesh written as a C++ source file of initialised
// definitions of the records rawMaterialDef, point3dDef, face3dDef,
// segmentDef and obj3dDef, to be compiled with the header "3d.h", which
// declares them in the layout the export writes (the faces' per-frame fields
// included; the mesh core's own face record keeps those beside the mesh).
// Every name starts with the prefix; the mesh itself is `<prefix>Obj`.
// Texture slots are not exported (the record has none), texture positions
// are.  Floats are written "%#gf" (1.00000f) unless six digits would change
// the value, then with nine, so the compiled mesh equals the source.
#pragma once

#include <stdio.h>

#include "facedraw.h"
#include "material.h"
#include "obj3d.h"

// Writes the file (through a temporary file renamed over path); 0 when it
// cannot be written, else 1.  Every character of the prefix that cannot be
// part of a C identifier (blanks among them) is written as an underscore; a
// prefix starting with a digit gets one underscore in front.
int cSourceExport(const char *path, const obj3dDef *mesh, const char *prefix);
// One material definition "rawMaterialDef <prefix>Mat<id> = {...};"; the
// prefix is used as given.  1 when written.
int cSourceMaterialWrite(const rawMaterialDef *material, const char *prefix, FILE *f);
// Face routines are written by draw3dFuncName (facedraw.h).
