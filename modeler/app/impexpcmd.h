// The File > Import and File > Export commands and the Rendering menu's two
// outside-renderer items.  Imports and exports: each asks for a file with
// the file selector, logs the action and hands the file to the reader or
// writer of its format in the scene model.  Imported meshes become scene
// objects whose materials join the scene's material list; exports hand the
// writers one new mesh per object (the derived mesh of symmetric and
// subdivision objects, else a copy), which the command frees afterwards, so
// the scene is never changed by an export.  None records an undo step.
#pragma once

#include "graphobj.h"

struct modDocDef;
struct obj3dDef;

// Exports.  Each returns 1; a cancelled selector does nothing.
int exportScene3ds(graphObjDef *w);    // every object, convex, with lights and cameras
int exportSceneX(graphObjDef *w);      // every object, convex
int exportObject3do(graphObjDef *w);   // the current object
int exportObjectText(graphObjDef *w);  // the current object's faces as text
int exportSceneDxf(graphObjDef *w);    // every object, convex
int exportSceneObj(graphObjDef *w);    // every object, with its MTL file

// Imports.  Each returns 1; a cancelled selector or a file the reader refuses
// changes nothing.  After an import the new objects are selected (the last
// one made is the only selection), the tool id is 0 and everything is
// refreshed.  An object takes the name its file gives it (a 3DS or DXF name,
// a VRML DEF, an OBJ "o" or the one name of its "g" lines), else the file's
// name without folders and extension (xchObjectName), numbered ("%s%02d")
// only where several meshes of one file go without a name.
int import3ds(graphObjDef *w);
int import3do(graphObjDef *w);
int importRaw(graphObjDef *w);
int importVrml(graphObjDef *w);
int importLwo(graphObjDef *w);
int importMd2(graphObjDef *w);
int importDxf(graphObjDef *w);
int importObj(graphObjDef *w);
int importHlMdl(graphObjDef *w);

// The Rendering menu's "POV ..." and "Rib (BMRT) ..." items: the POV-Ray or
// RIB export window of the rendering library; 1.
int renderPovCommand(graphObjDef *w);
int renderRibCommand(graphObjDef *w);

// Merges the materials the faces of a freshly read mesh use into doc's
// material list (modObjMergeMaterials): each distinct material once, in the
// reverse order of first use; the two built-in materials are never merged.
void mergeMeshMaterials(modDocDef *doc, obj3dDef *mesh);

// Installs the commands of this module in the command table.
void importExportCommandsInstall();
