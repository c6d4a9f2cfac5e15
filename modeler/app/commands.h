// The commands of the menus, the top bar and the keyboard that modules other
// than the main window carry out (file, edit, effects, objects, materials,
// animation, rendering, script, options and help commands, the menus' open
// hooks).  Each owner installs its function with appSetCommand when it is
// initialised; until then the command does nothing and answers 1 (File >
// Quit answers 0, which ends the main loop).
#pragma once

#include "graphobj.h"

// The command list; the names in commands.cpp are made from it.
#define APP_COMMANDS(X)                                                                                       \
  X(fileNew) X(fileLoad) X(fileSave) X(fileSaveAs) X(fileSaveIncr) X(fileAdd) X(fileQuit) X(fileMenuOpen)    \
  X(exportScene3ds) X(exportSceneX) X(exportObject3do) X(exportObjectText) X(exportSceneDxf) X(exportSceneObj) \
  X(import3ds) X(import3do) X(importRaw) X(importVrml) X(importLwo) X(importMd2) X(importDxf) X(importObj)    \
  X(importHlMdl)                                                                                              \
  X(moveSelectionDialog) X(rotateSelectionDialog) X(scaleSelectionDialog) X(uniformScaleDialog)              \
  X(centerSelection) X(invertFaces) X(fixNormals) X(editCut) X(editCopy) X(editPaste) X(editDelete)          \
  X(unhideFaces) X(calculator) X(editMenuOpen) X(redoButton)                                  \
  X(simplifyCommand) X(reinitObjects) X(recomputeNormals) X(verticesToGrid) X(addToHistory) X(cleanHistory)  \
  X(decimateCommand) X(mergeNearVertices) X(initSds) X(unSds) X(sdsToObject) X(objectToSds)                  \
  X(symmetricalRemove) X(symmetrical) X(physicalProperties) X(projectOnObject) X(objToPatch)                 \
  X(effectsMenuOpen)                                                                                          \
  X(deformBlend) X(deformTwist) X(deformStretch) X(deformShear) X(deformTube) X(deformFree)                  \
  X(objCube) X(objCylinder) X(objSphere) X(objGrid) X(objCone) X(objTorus)                                    \
  X(thickBox) X(thickCylinder) X(thickSphere) X(thickCone) X(thickTorus)                                      \
  X(objLathe) X(objExtrude) X(objSkin) X(objFace) X(objPyramid) X(objBlob) X(objHeightField)                 \
  X(objMathSurface) X(objBeam) X(objBuildingPlan) X(objectsMenuOpen)                                          \
  X(texturesCommand) X(materialsWindow) X(editProjectors) X(regenerateProcedural) X(proceduralDensity)       \
  X(updateUvProjectors) X(materialsMenuOpen)                                                                  \
  X(animationWindow) X(boneAnimation) X(newMorphTarget) X(setAsMorphTarget) X(importBvh)                     \
  X(raytraceWindow) X(renderPovCommand) X(renderRibCommand) X(speedTest)                                      \
  X(scriptReload) X(scriptLoad) X(scriptRun) X(scriptDebug) X(scriptEdit)                                     \
  X(statisticsCommand) X(mipmapToggle) X(configDialog) X(iconEditor)                                          \
  X(generateHelpFiles) X(generateDocumentation) X(helpIndex) X(tipOfTheDay) X(about)

enum {
#define APP_CMD_ENUM(name) CMD_##name,
  APP_COMMANDS(APP_CMD_ENUM)
#undef APP_CMD_ENUM
  CMD_COUNT
};

// Installs the function of a command (NULL: back to doing nothing).
void appSetCommand(int cmd, graphObjCallbackFn fn);
// Runs the command with the widget that delivered it; the command's result,
// or its default when no function is installed.  A tool's live drag ends
// first (modDocChanged).  Unless the command leaves the meshes alone, an
// open deformer is cancelled first and the command runs with an empty
// selection and tool 0, and the morph mode ends as its Ok ends it
// (morphEndForCommand).
int appCommandRun(int cmd, graphObjDef *w);
// The command's name ("fileSave"); NULL outside the list.
const char *appCommandName(int cmd);
// Tests: every command back to doing nothing.
void appCommandsReset();
