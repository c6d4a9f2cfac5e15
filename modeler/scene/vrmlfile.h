// VRML: the polygon meshes of a VRML 1.0 file (Coordinate3 point lists and
// IndexedFaceSet faces, named by DEF) are imported; the scene's meshes are
// exported as VRML 2.0, one Transform per mesh holding its coordinates,
// normals and texture coordinates once and one Shape per material group.
//
// Tokens are runs of characters between blanks, tabs, line ends and commas
// ("#" starts a comment to the line end, also right after a word); braces
// and brackets are tokens of their own wherever they stand, so "point[" is
// two tokens and "0,1,2,-1" four numbers.  A word longer than 511
// characters goes on as the next token.
#pragma once

#include <stdio.h>

#include "list.h"
#include "obj3d.h"

// Reads a VRML 1.0 file.  *meshes (obj3dDef) and *names (owned strings, ""
// for a mesh without DEF name) are parallel lists, the last IndexedFaceSet
// first.  1 when the file was read (also without any mesh), 0 when it cannot
// be opened or its first line does not begin with "#VRML V" (lists empty).
// Faces naming a point the current Coordinate3 does not hold, and faces of
// fewer than three corners, are dropped; a set left without faces gives no
// mesh.  The end of the file anywhere ends the read with what is complete.
int importVrmlFile(const char *path, listDef **meshes, listDef **names);
// The same from an open stream.
int importVrmlStream(FILE *f, listDef **meshes, listDef **names);
// Frees the lists of a VRML, DXF or 3DS import: the meshes with obj3dFree and
// the name strings.
void importListsFree(listDef **meshes, listDef **names);

// Writes the meshes (a list of obj3dDef) with their parallel names (a list of
// strings, or NULL) as VRML 2.0.  Names become VRML identifiers ("obj_%02d"
// for a missing one, a repeated one gets "_%d" with the mesh counter).  1
// when written; 0 when the file cannot be written.  No image files are
// written.
int exportVrmlFile(const char *path, listDef *meshes, listDef *names);
