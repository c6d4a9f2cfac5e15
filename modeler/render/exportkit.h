// What the POV-Ray and RIB exports share: the mesh an object is written
// with, the one-material test of the primitive and quadric forms, file stems
// for texture images, quoted strings, and the failures an export collects
// for its window to report.
//
// Scene files come from outside, so names in them are outside input: a stem
// made from a texture or object name never leaves the export folder and a
// name written inside a quoted string cannot end the string.
#pragma once

#include <stdio.h>

#include <string>

struct modObjDef;
struct obj3dDef;

// The mesh an export writes for an object, split into convex faces: for
// subdivision (19) and symmetric (64, 65) objects the derived mesh at level
// sdsLevel (0 or below: none), else the object's own.  The caller frees it
// with obj3dFree; NULL when memory runs out.
obj3dDef *exportMeshOf(modObjDef *obj, int sdsLevel);
// A new mesh of what the views draw for the object, not split: the derived
// mesh at the object's own subdivision level (its first int parameter) for
// subdivision and symmetric objects, else (and when that cannot be made, as
// the views then draw the object's own mesh) a copy of its mesh.  The file
// exports and the ray tracer take it.  NULL when memory runs out.
obj3dDef *exportDrawnMesh(modObjDef *obj);
// 1 when every face of the object's mesh uses its first face's material
// (and, with noTextures set, no face has a texture); 0 for a mesh without
// faces.
int exportOneMaterial(const modObjDef *obj, int noTextures);

// name with every byte outside [A-Za-z0-9_-] turned to '_'; "texture" for
// an empty result.  No separator or ".." can survive, so the stem names a
// file in the export folder only.
std::string exportStem(const char *name);
// text between double quotes, a backslash before each '"' and '\\' (the
// escape both POV-Ray and RIB strings read); control bytes become blanks.
std::string exportQuoted(const char *text);

// Starts an export file: failures cleared, a temporary file beside path
// opened (its name in *tmp) and *dir set to path's folder with its
// separator.  NULL, with the failure noted, when it cannot be made.
FILE *exportBegin(const char *path, char **tmp, std::string *dir);
// Ends it: the temporary file renamed over path when every write went
// well, removed otherwise (an existing file then stays); tmp freed.  1 when
// the file and everything else of the export were written.
int exportEnd(FILE *f, char *tmp, const char *path);

// Failures of one export, in the order met: cleared when an export starts.
void exportFailuresClear();
void exportFailure(const std::string &what);
// The collected text ("" when all went well).
const std::string &exportFailures();
