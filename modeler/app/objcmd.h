// The Objects menu (with its Base Objects and Thick Base Objects
// submenus), the Options menu and the Materials menu: the creators that add
// a primitive with an undo step, the blob, height-field, surface and plan
// starters, the mip-mapping switch, the material, projector and
// procedural-texture commands, and the open hooks that grey the Objects and
// Materials items the selection kind cannot use.  "Cfg ..." belongs to the
// configuration dialog, "Change current icons ..." to the icon editor.
//
// "Lath ...", "Extrude ...", "Skin ...", "Single Face ..." and "Pyramid
// ..." (CMD_objLathe, CMD_objExtrude, CMD_objSkin, CMD_objFace,
// CMD_objPyramid) start drawing a profile in the 2D-shape editor, whose OK
// builds the object; the object toolbox installs them (objToolboxInstall,
// objtbx.h) with the entries that share them.
//
// The equation surfaces (modeler/geom), the height-field editor
// (modeler/shapes), the material editor, the texture baking and the UV
// projectors' rebuild (modeler/render) are called directly.
#pragma once

#include "graphobj.h"

struct modDocDef;
struct modObjDef;
struct obj3dDef;
struct heightFieldDef;
struct equaSurfaceDef;
struct rawMaterialDef;

// ---- Objects menu ----

// The creators: log line, the creator with the table's defaults and no
// object to rebuild, edit-existing 0, refreshAll, tool id 0 and the toolbox
// column, then the "Add ..." undo step (kind added), recorded only when an
// object was made.  Each 1.
int mnuObjectsGrid(graphObjDef *w);
// Base Objects "Box", "Cylinder", "Sphere" and "Cone" (also the object
// toolbox's "Add a cube" .. "Add a cone" entries): the same steps with
// "object: add cube" / "Add cube", a 10 x 10 x 10 box of one division;
// "object: add cylinder" / "Add cylinder", radius and height 10, one ring,
// the spline resolution's sides, both caps; "object: add sphere" / "Add
// sphere", radius 10, the spline resolution's sides and rings; "object: add
// cone" / "Add cone", radius and height 10, the spline resolution's
// sections, the end cap.
int objCube(graphObjDef *w);
int objCylinder(graphObjDef *w);
int objSphere(graphObjDef *w);
int objCone(graphObjDef *w);
int mnuObjectsTorus(graphObjDef *w);
int mnuObjectsThickBox(graphObjDef *w);
int mnuObjectsThickCylinder(graphObjDef *w);
int mnuObjectsThickSphere(graphObjDef *w);
int mnuObjectsThickCone(graphObjDef *w);
int mnuObjectsThickTorus(graphObjDef *w);
int mnuObjectsBeam(graphObjDef *w);
// A new edited blob (threshold 0.7, the old one freed), preview step 15 and
// preview off, edit-existing 0, tool id 772 (blob creation).  1.
int mnuObjectsBlob(graphObjDef *w);
// The height-field editor; its field becomes a new object ("Add hieghfield"
// undo step).  1.
int mnuObjectsHeightField(graphObjDef *w);
// The surface dialog; its mesh becomes the object "Surface %03d" of type 15
// (the surface record itself is freed).  1.
int mnuObjectsMathSurface(graphObjDef *w);
// A new, empty plan for the document (the old one freed), edit-existing 0,
// tool id 128.  1.
int mnuObjectsBuildingPlan(graphObjDef *w);
// Open hook: every item of the Objects menu and of Base Objects plain when
// the selection kind is objects, faces, vertices, lights, cameras or edges,
// else greyed; Thick Base Objects is left as it is.  1.
int objectsMenuOpen(graphObjDef *menu);

// ---- Options menu ----

// Inverts the renderer's mip-mapping switch (log, status text "midmap on" or
// "midmap off", redraws).  1.
int mnuOptionMidmap(graphObjDef *w);

// ---- Materials menu ----

// The material editor on the built-in default material, then the materials
// whose procedural texture it changed baked again (materialsRegenerateEdited),
// every object's normals recomputed and the parameter area refreshed.  1.
int mnuMaterialMaterials(graphObjDef *w);
// After the material editor: every material whose procedural texture the
// editor changed (its retexture flag) is baked again on all its faces, as
// Regenerate does, so that a render or a save never uses the old bake.  The
// count of materials baked; with none, nothing else happens.
int materialsRegenerateEdited();
// The projector tools (tool id 1024) on the first selected object, or a
// warning when nothing is selected or it has no projector.  1.
int mnuMaterialProjectors(graphObjDef *w);
// Regenerates the procedural textures of every material with an extension
// on every face that wears it, whatever is selected, the progress in the
// status line, then purges unused generated textures.  1.
int mnuMaterialProcedural(graphObjDef *w);
// The end of work that generated textures with its progress on the status
// line: the line shows its text again, then the texture scripts' run-time
// errors of the work are told (modelScriptReportRunErrors).
void materialTexturesMade();
// Asks a density and gives it to every material extension; an answer below 1
// (or no finite number) changes nothing.  1.
int mnuMaterialDensity(graphObjDef *w);
// Rebuilds the UV points and seams of the first selected object's UV
// projectors and shows the counts before and after.  1.
int mnuMaterialUpdateUv(graphObjDef *w);
// Open hook: every item plain when the selection kind is objects, faces,
// vertices or edges, else greyed.  1.
int materialsMenuOpen(graphObjDef *menu);

// The progress callback of the texture regeneration: the status line's bar
// shows done of total under "Generating material %s textures" with the name
// of the material being generated.
void proceduralProgress(int done, int total);

// Installs the commands of this module in the command table.
void objCommandsInstall();
// Tests: the kept progress bar forgotten.
void objCommandsReset();
