// Wavefront OBJ and MTL: an OBJ file with the MTL material files it names is
// imported as one mesh (vertices, normals, faces with vertex, texture and
// normal indices, materials with their diffuse, bump and opacity maps); the
// scene's meshes are exported into one OBJ file, one group per object and
// material, with an MTL file of the same name and the textures as TGA files
// beside it.
//
// Files that a model names (mtllib, maps) are looked for beside the file that
// names them (xchResolveModelFile).  Lines are read up to 511 characters (the
// rest of a longer line is read as a line of its own); a last line without
// its line end is used like any other.  CR LF, LF and a lone CR are line
// ends.  Colours (Ka, Kd, Ks) are rounded to the nearest of 0..255, so our
// own files give back the colours they were written from.
#pragma once

#include <stdio.h>

#include "list.h"
#include "material.h"
#include "obj3d.h"

struct midmapDef;

// One material of the reader or one material entry of the writer.
struct objMapDef {
  midmapDef *map;  // texture pyramid, or NULL
  char *file;      // owned file name, or NULL
  int index;       // texture slot in the mesh
};
struct objMaterialDef {
  int entry;                 // writer: entry index
  rawMaterialDef *material;  // reader: owned until faces take it
  objMapDef diffuse;
  objMapDef bump;
  objMapDef unused;          // counted, never filled
  objMapDef opacity;
};
// Frees the record and its file names (not the maps or the material).
void objMaterialFree(objMaterialDef *m);

// Files the reader cannot find are reported (and asked for, maps) through
// xchUi (xchange.h) under the title "Read obj file".

// Reads an OBJ file into a new mesh (free with obj3dFree, its materials with
// xchFreeMeshMaterials and its pyramids with meshFreePyramids unless a scene
// takes them); NULL when it cannot be opened.  *name receives the object's
// name (the caller frees it), NULL when nothing was read: the file's first
// "o" name, else the one name all its "g" lines give, else xchObjectName of
// the path.
// Faces of fewer than three corners are dropped; a face corner beyond the
// vertex table takes the last vertex, a missing texture vertex (0, 0); an index
// beyond the int range refuses its face.
obj3dDef *importObjFile(const char *path, char **name);
// The same from an open stream; modelPath names the file for the mtllib
// lookup (NULL: no material file is read).
obj3dDef *importObjStream(FILE *f, const char *modelPath);
// Reads an MTL file, adding its materials at the front of *materials and
// loading their maps (slot indices counted by *nextIndex).  0 when it cannot
// be opened (after the warning "Material file '%s' not found.").
int importMtlFile(const char *path, listDef **materials, int *nextIndex);

// Writes the meshes (list of obj3dDef) with their parallel names (list of
// strings, or NULL) into path, the materials into path's name with ".mtl" and
// the textures into "tex%02d.tga" in the same folder.  The mtllib line holds
// the MTL file's base name.  Each object has a group per entry,
// "<object>_<entry>": the object part is its name with blanks made '_'
// (xchNameUnderscores), "obj<n>" for the n-th mesh without one, and repeats
// numbered (xchUniqueNames), so no two groups share a name.  1 when both
// files were written, 0 otherwise.
int exportObjFile(const char *path, listDef *meshes, listDef *names);
// Writes the MTL file and the entries' textures; *entries receives the
// entries (newest first, free each with objMaterialFree) and *faceEntry the
// entry index of every face, mesh after mesh.  1 or 0.
int exportMtlFile(const char *mtlPath, listDef *meshes, listDef **entries, int **faceEntry);

// In place: leading and trailing blanks and line ends removed, runs of blanks
// made one blank.  Only ' ' counts as a blank.
void objLineNormalize(char *line);
// Cuts text in place at every separator; *parts receives the parts in order
// (free the list nodes with listFree); the result is their number.
int stringSplit(char *text, char separator, listDef **parts);
